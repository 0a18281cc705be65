/*
 * Checks the stream-order options against the title set's stream counts, then applies them to the
 * editor state. Each order list becomes a permutation of scanned numbers, which order() carries
 * out one position at a time. The default choices are resolved afterwards by scanned number,
 * through lookups that find where each scanned stream currently sits.
 */
#include "cli/stream_order_options.h"

#include <algorithm>

#include "catalog/conversions.h"
#include "editing/stream_order.h"

namespace cli {

namespace {

// "3,1,2": the streams' numbers as scanned in their new order, a permutation of 1 … n.
std::vector<int> permutation(const std::string& option, const std::string& text, int n) {
    std::vector<int> from;
    std::size_t at = 0;
    // The <= lets a trailing or sole empty item through, so "" or "1," yields a 0 that fails the
    // check.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        // Items longer than two digits also become 0.
        const bool digits =
            std::all_of(item.begin(), item.end(), [](char c) { return c >= '0' && c <= '9'; });
        // Not a stream number: 0, which no permutation holds.
        from.push_back(digits && item.size() <= 2 ? catalog::TryStrToInt(item).value_or(0) : 0);
        at = comma + 1;
    }
    std::vector<int> sorted = from;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, a permutation of 1 … n reads 1, 2, …, n. "3,1,2" with n 3 passes and returns
    // {3,1,2}, while "1,1,2" or "1,2" throws. With n 0 one empty item is still present, so that
    // case throws too.
    for (int i = 0; i < static_cast<int>(sorted.size()); ++i) {
        if (static_cast<int>(sorted.size()) != n || sorted[static_cast<std::size_t>(i)] != i + 1) {
            throw StreamOrderUsage(option + " " + text +
                                   ": the list must name each of the streams 1 ... " +
                                   std::to_string(n) + " once");
        }
    }
    return from;
}

void checkStream(const std::string& option, int k, int n) {
    if (k < 1 || k > n) {
        throw StreamOrderUsage(option + " " + std::to_string(k) +
                               ": K must be a stream number from 1 to " + std::to_string(n));
    }
}

// Moves the stream scanned as `from[i]` to position i + 1, in order.
template <typename Find, typename Move>
void order(const std::vector<int>& from, Find positionOf, Move move) {
    // positionOf runs again at each step, because earlier moves shift where the remaining streams
    // sit.
    for (std::size_t i = 0; i < from.size(); ++i) {
        move(positionOf(from[i]), static_cast<int>(i + 1));
    }
}

}  // namespace

void applyStreamOrder(editing::EditorState& state, const StreamOrderOptions& options, int audio,
                      int subtitles) {
    // Gives the list position now holding scanned stream `from`, or the number itself when no list
    // holds it.
    const auto audioAt = [&](int from) {
        for (int k = 1; k <= editing::EditorState::kLists; ++k) {
            if (state.list(k).from == from) return k;
        }
        return from;
    };
    const auto subtitleAt = [&](int from) {
        for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
            if (state.subtitle(k).from == from) return k;
        }
        return from;
    };
    // Everything is checked before anything moves.
    std::vector<int> audioFrom, subtitleFrom;
    if (options.audioOrder) audioFrom = permutation("--audio-order", *options.audioOrder, audio);
    if (options.defaultAudio) checkStream("--default-audio", *options.defaultAudio, audio);
    if (options.subtitleOrder)
        subtitleFrom = permutation("--sub-order", *options.subtitleOrder, subtitles);
    // An absent --default-sub compares unequal to kDefaultSubNone, so only an explicit 0 asks for
    // no subtitle.
    const bool noSubtitle = options.defaultSubtitle == kDefaultSubNone;
    if (options.defaultSubtitle && !noSubtitle)
        checkStream("--default-sub", *options.defaultSubtitle, subtitles);

    order(audioFrom, audioAt, [&](int k, int to) { state.moveList(k, to); });
    // This runs after the reorder, so --default-audio names a stream by its scanned number, not by
    // its new position.
    if (options.defaultAudio) state.makeDefaultAudio(audioAt(*options.defaultAudio));
    order(subtitleFrom, subtitleAt, [&](int k, int to) { state.moveSubtitle(k, to); });
    if (noSubtitle) {
        editing::startWithoutSubtitle(state);
    } else if (options.defaultSubtitle) {
        state.makeDefaultSubtitle(subtitleAt(*options.defaultSubtitle));
    }
}

}  // namespace cli
