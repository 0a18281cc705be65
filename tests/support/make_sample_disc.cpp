// Writes the sample disc's information files into the folder given as the only argument.

#include <filesystem>
#include <iostream>

#include "support/sample_disc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: make_sample_disc FOLDER\n";
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    fixtures::writeDisc(fixtures::sampleDisc(), argv[1]);
    std::cout << std::filesystem::absolute(argv[1]).string() << '\n';
    return 0;
}
