#pragma once

#include <ostream>

namespace cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// trovik-cli: scans a folder, applies the edits given as options, writes on request and
// reports the editor state. Returns the exit status.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace cli
