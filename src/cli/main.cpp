#include <exception>
#include <iostream>

#include "cli/cli_app.h"

int main(int argc, char** argv) {
    // run() reports every failure of the scan, write and undo itself; anything else (memory
    // exhausted, a stream that cannot be written) still ends the run with a message, not abort.
    try {
        return cli::run(argc, argv, std::cout, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "trovik-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "trovik-cli: unknown error\n";
    }
    return cli::kExitFailed;
}
