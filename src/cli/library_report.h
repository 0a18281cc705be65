#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/library_line.h"

namespace cli {

// How many lines of each status a run had.
struct LibraryTally {
    int discs = 0;
    std::vector<int> byStatus = std::vector<int>(DiscLine::kUndone + 1, 0);
    void add(const DiscLine& line) { ++byStatus[line.status]; }
    int operator[](DiscLine::Status status) const { return byStatus[status]; }
};

// A line as one JSON object, with the run's batch id when it has one.
std::string jsonLine(const DiscLine& line, const std::optional<std::string>& batch);
// The closing JSON line: the counts, the batch, whether nothing was written.
std::string jsonSummary(const LibraryTally& tally, const std::optional<std::string>& batch,
                        bool dryRun);

// The lines as a table (path shown relative to `root`, title set, changes, status), then the
// counts.
void printTable(std::ostream& out, const std::vector<DiscLine>& lines, const std::string& root,
                const LibraryTally& tally);

}  // namespace cli
