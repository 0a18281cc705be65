#include "support/run_command.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace fixtures {

namespace {

// The command after the variables set before it ("XDG_STATE_HOME=… strace …").
std::string withoutVariables(const std::string& commandLine) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t space = commandLine.find(' ', at);
        const std::size_t equals = commandLine.find('=', at);
        if (space == std::string::npos || equals == std::string::npos || equals > space)
            return commandLine.substr(at);
        at = space + 1;
    }
}

}  // namespace

CommandResult runCommand(const std::string& commandLine) {
    // LeakSanitizer cannot work under ptrace: a program traced by strace runs without it.
    const std::string command = withoutVariables(commandLine).starts_with("strace ")
                                    ? "ASAN_OPTIONS=detect_leaks=0 " + commandLine
                                    : commandLine;
    const TempFolder output;
    const std::string out = output.file("out"), err = output.file("err");
    const int raw = std::system((command + " >" + out + " 2>" + err).c_str());
    const auto text = [](const std::string& path) {
        const Bytes bytes = readFile(path);
        return std::string(bytes.begin(), bytes.end());
    };
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text(out), text(err)};
}

}  // namespace fixtures
