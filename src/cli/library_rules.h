#pragma once

#include <string>
#include <vector>

#include "editing/editor_state.h"
#include "media/probe.h"

namespace cli {

// The rules of a library run, each applied to a title set's streams as the scan read them.
struct LibraryRules {
    std::vector<std::string> preferAudio;      // two-letter codes, in order of preference
    std::vector<std::string> preferSubtitles;  // codes, or "none"
    bool countsFromVob = false;
    bool forcedFromVob = false;
    bool allTitleSets = false;
    bool needsProbe() const { return countsFromVob || forcedFromVob; }
};

inline const std::string kNoSubtitle = "none";

// The streams of the state's title set as the table and the JSON show them: their codes in
// order, "-" for a code the disc leaves unknown.
struct StreamsShown {
    std::vector<std::string> audio;
    std::vector<std::string> subtitles;
    bool operator==(const StreamsShown&) const = default;
};
StreamsShown streamsShown(const editing::EditorState& state);

// What the rules did to the state.
struct RuleOutcome {
    std::vector<std::string> changes;  // "audio: en,ru → ru,en (default ru)", "subtitles: 3 → 2"
    std::vector<std::string> notes;    // what the rules found and left as it is
    std::vector<std::string> unmatched;  // the preference options the title set has no stream for
    // Whether any rule found what it looks for, changing the title set or finding it as the
    // rule wants it: a title set is skipped only when none did.
    bool matched = false;
};

// Applies the rules to the loaded title set through the state's own edits: counts from the VOBs
// first (dropping streams without packets only), then the forced purpose, then the preferred
// audio and subtitle stream made the default as --default-audio makes it. `probe` is the VOBs'
// probe, null unless the rules need it. A code the disc leaves unknown matches no language.
RuleOutcome applyRules(editing::EditorState& state, const LibraryRules& rules,
                       const media::ProbeResult* probe);

}  // namespace cli
