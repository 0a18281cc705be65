/*
 * Runs a command line through the shell with its output and error redirected into a temporary
 * folder's files, then reads both back as text.
 */
#include "run_command.h"

#include <sys/wait.h>

#include <cstdlib>

#include "disc_builder.h"
#include "temp_folder.h"

namespace fixtures {

CommandResult runCommand(const std::string& commandLine) {
    const TempFolder output;
    const std::string out = output.file("out"), err = output.file("err");
    const int raw = std::system((commandLine + " >" + out + " 2>" + err).c_str());
    const auto text = [](const std::string& path) {
        const Bytes bytes = readFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    // -1 stands for a command that did not exit normally.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
}

}  // namespace fixtures
