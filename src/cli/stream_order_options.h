#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/editor_state.h"

namespace cli {

// --audio-order, --default-audio, --sub-order and --default-sub as given.
struct StreamOrderOptions {
    std::optional<std::string> audioOrder;
    std::optional<int> defaultAudio;
    std::optional<std::string> subtitleOrder;
    std::optional<int> defaultSubtitle;  // kDefaultSubNone: no subtitle shown at the start
};
// --default-sub none.
constexpr int kDefaultSubNone = 0;

// A list or number that does not fit the title set's streams.
class StreamOrderUsage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Puts the scanned streams in the options' order, against `audio` and `subtitles` streams:
// each list a permutation of 1 … N, each K within 1 … N, else StreamOrderUsage. A start
// without subtitles is refused (txn::WriteRefused) where the disc's commands do not allow it.
void applyStreamOrder(editing::EditorState& state, const StreamOrderOptions& options, int audio,
                      int subtitles);

}  // namespace cli
