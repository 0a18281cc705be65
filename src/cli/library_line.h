#pragma once

#include <string>
#include <vector>

#include "cli/library_rules.h"

namespace cli {

// What became of one disc (or one title set of it) in a library run.
struct DiscLine {
    enum Status { kChanged, kUnchanged, kWouldChange, kSkipped, kRefused, kFailed, kUndone };
    std::string path;
    int titleSet = 0;  // 0 when the run got no title set of the disc
    bool scanned = false;
    StreamsShown before;
    std::vector<std::string> plan;  // the changes, as RuleOutcome gives them
    std::vector<std::string> notes;
    Status status = kUnchanged;
    std::string code;     // for kSkipped, kRefused and kFailed: a word for the cause
    std::string message;  // and what it says
    std::string file;     // the file it concerns, when there is one
};

// "changed", "would-change", …
std::string statusName(DiscLine::Status status);

}  // namespace cli
