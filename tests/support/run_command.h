#pragma once

#include <string>

namespace fixtures {

struct CommandResult {
    int status;  // the exit status, -1 when the command did not exit normally
    std::string out;
    std::string err;
};

// Runs a shell command line, capturing both output streams.
CommandResult runCommand(const std::string& commandLine);

}  // namespace fixtures
