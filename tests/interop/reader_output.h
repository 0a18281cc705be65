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

// `text` with its line `from` replaced by `to`; a missing line fails the test.
inline std::string replacedLine(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from + "\n");
    EXPECT_NE(at, std::string::npos) << from << " in\n" << text;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// libdvdread's account of a disc or image, as dvd_title_sets prints it.
inline std::string titleSets(const std::string& path) {
    return outputOf(std::string(TROVIK_TITLE_SETS) + " " + path);
}

}  // namespace fixtures
