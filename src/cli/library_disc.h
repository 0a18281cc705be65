#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/library_discovery.h"
#include "cli/library_line.h"
#include "cli/library_network.h"
#include "cli/library_rules.h"
#include "editing/editor_state.h"

namespace cli {

// How a library run treats each disc.
struct DiscRun {
    LibraryRules rules;
    bool apply = false;
    bool allowNetwork = false;
    // Runs a step that writes (a write, or a scan that restores an interrupted write) one at a
    // time among the run's jobs; the write passes the disc's path and title set afterwards.
    std::function<void(const std::function<void()>& step)> serialized;
    // Told of each write done: the disc as scanned (its folder or image) and the title set it
    // wrote, 0 for several.
    std::function<void(const std::string& disc, int titleSet)> written;
    // The network file system a disc lies on, if any.
    std::function<std::optional<std::string>(const std::string& path)> networkOf =
        networkFileSystemOf;
};

// Scans the disc, applies the rules to its movie title set (or each title set) and, with
// `apply`, writes the changed title sets through the single-disc write, all of them in one
// write. One line per title set the run got to, or one for the disc when it got to none. Never
// throws for the disc's faults.
std::vector<DiscLine> runDisc(const FoundDisc& found, const DiscRun& run);

}  // namespace cli
