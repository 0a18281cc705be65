#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <system_error>

#include "ifo/error.h"
#include "ifo/io_error.h"

namespace fixtures {

// Expects `step` to throw an `Error` whose message is `message` and, when given, whose file
// ends in `file`.
template <typename Error = std::exception, typename Step>
void expectError(Step&& step, const std::string& message,
                 const std::optional<std::string>& file = std::nullopt) {
    try {
        step();
        ADD_FAILURE() << "nothing was thrown; expected: " << message;
    } catch (const Error& e) {
        EXPECT_EQ(e.what(), message);
        if (file) {
            const auto* error = dynamic_cast<const ifo::Error*>(&e);
            ASSERT_NE(error, nullptr) << "the error names no file";
            EXPECT_TRUE(error->file().ends_with(*file)) << error->file() << " vs " << *file;
        }
    }
}

// The same for a failed file step, by its code: failures that share a message (EACCES, EPERM,
// a file that is not a regular one: "File access denied") differ in it.
template <typename Step>
void expectError(Step&& step, std::error_code code,
                 const std::optional<std::string>& file = std::nullopt) {
    expectError<ifo::IoError>(
        [&] {
            try {
                step();
            } catch (const ifo::IoError& e) {
                EXPECT_EQ(e.code(), code) << e.what();
                throw;
            }
        },
        ifo::ioErrorMessage(code), file);
}

}  // namespace fixtures
