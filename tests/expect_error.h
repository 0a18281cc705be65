#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ifo/error.h"

namespace fixtures {

// Expects `step` to throw an `Error` whose message is `message` and, when given, whose file
// ends in `file`. Returns the error's file.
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

}  // namespace fixtures
