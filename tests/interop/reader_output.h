#pragma once

// Runs the outside readers the real-disc tests judge by, and returns what they print.

#include <gtest/gtest.h>

#include <string>

#include "support/run_command.h"

namespace fixtures {

// A command's standard output, expecting it to succeed.
inline std::string outputOf(const std::string& commandLine) {
    const CommandResult result = runCommand(commandLine);
    EXPECT_EQ(result.status, 0) << commandLine << "\n" << result.err;
    return result.out;
}

// libdvdread's account of a disc or image, as dvd_title_sets prints it.
inline std::string titleSets(const std::string& path) {
    return outputOf(std::string(TROVIK_TITLE_SETS) + " " + path);
}

}  // namespace fixtures
