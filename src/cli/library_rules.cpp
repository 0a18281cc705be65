/*
 * Applies a library run's rules to one loaded title set through the EditorState's own edits. The
 * text of each change, note and unmatched preference is collected in a RuleOutcome. Counts come
 * from the state's count texts through `number`, which turns text it cannot parse into 0. The
 * order matters: stream counts are lowered first, so the forced-purpose and preference rules only
 * see the streams that remain. streamsShown gives the code lists that change texts quote before
 * and after an edit.
 */
#include "cli/library_rules.h"

#include "catalog/conversions.h"
#include "catalog/languages.h"
#include "catalog/purposes.h"
#include "editing/stream_order.h"

namespace cli {

namespace {

// Empty or unparsable count text gives 0, so every loop bounded by it runs no times.
int number(const std::string& text) { return catalog::TryStrToInt(text).value_or(0); }

// Shows the code as read from the disc, not the chosen one; bytes that are not a letter pair show
// as "-".
std::string shownCode(const editing::StreamList& list) {
    return catalog::isLetterPair(list.readCode) ? list.readCode : "-";
}

// An empty list shows as "-" rather than as nothing, so a change text never has an empty side.
std::string joined(const std::vector<std::string>& codes) {
    std::string text;
    for (const std::string& code : codes) text += (text.empty() ? "" : ",") + code;
    return text.empty() ? "-" : text;
}

// The first list 1 … n whose language is `code`; 0 for none.
template <typename List>
int listWith(const std::string& code, int n, List list) {
    // A stream matches only when its chosen code equals `code` and its code on disc is a letter
    // pair; a stream chosen "en" over unknown disc bytes is passed over.
    for (int k = 1; k <= n; ++k) {
        if (list(k).code == code && catalog::isLetterPair(list(k).readCode)) return k;
    }
    return 0;
}

int forcedPurpose() {
    return catalog::findPurpose(catalog::subtitlePurposes(), std::string("forced"))->value;
}

void countsFromVob(editing::EditorState& state, const media::ProbeResult& probe,
                   RuleOutcome& outcome) {
    const int audio = number(state.countText());
    // Only streams above the last one with packets are dropped; a title set whose VOBs hold
    // no audio at all keeps its count, which a write could not lower to none.
    if (probe.suggestedCount >= 1 && probe.suggestedCount < audio) {
        state.setCountText(std::to_string(probe.suggestedCount));
        outcome.changes.push_back("audio: " + std::to_string(audio) + " → " +
                                  std::to_string(probe.suggestedCount));
    }
    const int subtitles = number(state.subtitleCountText());
    // Unlike audio, subtitles may drop to none: a suggested count of 0 against 2 declared sets the
    // count to 0.
    if (probe.suggestedSubtitleCount < subtitles) {
        state.setSubtitleCountText(std::to_string(probe.suggestedSubtitleCount));
        outcome.changes.push_back("subtitles: " + std::to_string(subtitles) + " → " +
                                  std::to_string(probe.suggestedSubtitleCount));
    }
}

void forcedFromVob(editing::EditorState& state, const media::ProbeResult& probe,
                   RuleOutcome& outcome) {
    const int forced = forcedPurpose();
    const int subtitles = number(state.subtitleCountText());
    // Bounded both by the subtitle count, already lowered by countsFromVob, and by the probe's
    // lists; an entry below 0 means the probe found no stream for that list.
    for (int k = 1; k <= subtitles && k <= static_cast<int>(probe.subtitleLists.size()); ++k) {
        const media::ProbedList& list = probe.subtitleLists[static_cast<std::size_t>(k - 1)];
        if (list.entry < 0) continue;
        const media::ProbedSubtitle& found =
            probe.subtitles.at(static_cast<std::size_t>(list.entry));
        if (found.forcedPictures == 0) continue;
        // A stream only partly forced is just noted ("subtitle 2: 3 of 40 pictures forced"); a
        // stream with every picture forced gets the forced purpose unless it already has it.
        if (found.forcedPictures < found.pictures) {
            outcome.notes.push_back("subtitle " + std::to_string(k) + ": " +
                                    std::to_string(found.forcedPictures) + " of " +
                                    std::to_string(found.pictures) + " pictures forced");
        } else if (state.subtitle(k).purpose != forced) {
            state.selectSubtitlePurpose(k, forced);
            outcome.changes.push_back("subtitle " + std::to_string(k) + ": forced");
        }
    }
}

void preferAudio(editing::EditorState& state, const std::vector<std::string>& codes,
                 RuleOutcome& outcome) {
    const int n = number(state.countText());
    const auto list = [&](int k) -> const editing::StreamList& { return state.list(k); };
    // Codes are tried in order of preference and the first one found decides. When it is already
    // stream 1, it counts as matched with no edit. When no code is found, "--prefer-audio" is
    // recorded as unmatched.
    for (const std::string& code : codes) {
        const int k = listWith(code, n, list);
        if (k == 0) continue;
        outcome.matched = true;
        if (k == 1) return;
        // The order is taken before the edit so the change text shows both sides, for example
        // "audio: en,ru → ru,en (default ru)".
        const std::string before = joined(streamsShown(state).audio);
        state.makeDefaultAudio(k);
        outcome.changes.push_back("audio: " + before + " → " + joined(streamsShown(state).audio) +
                                  " (default " + code + ")");
        return;
    }
    outcome.unmatched.push_back("--prefer-audio");
}

void preferSubtitle(editing::EditorState& state, const std::vector<std::string>& codes,
                    RuleOutcome& outcome) {
    const int n = number(state.subtitleCountText());
    const auto list = [&](int k) -> const editing::StreamList& { return state.subtitle(k); };
    for (const std::string& code : codes) {
        // No subtitle rather than a later language: the streams stay as they are, the start
        // shows none.
        if (code == kNoSubtitle) {
            outcome.matched = true;
            // A change is recorded only when startWithoutSubtitle reports that it changed
            // something; otherwise the rule counts as matched with nothing to write.
            if (editing::startWithoutSubtitle(state))
                outcome.changes.push_back("subtitles: none at start");
            return;
        }
        const int k = listWith(code, n, list);
        if (k == 0) continue;
        outcome.matched = true;
        if (k == 1) return;
        const std::string before = joined(streamsShown(state).subtitles);
        state.makeDefaultSubtitle(k);
        outcome.changes.push_back("subtitles: " + before + " → " +
                                  joined(streamsShown(state).subtitles) + " (default " + code +
                                  ")");
        return;
    }
    outcome.unmatched.push_back("--prefer-sub");
}

}  // namespace

StreamsShown streamsShown(const editing::EditorState& state) {
    StreamsShown shown;
    const int audio = number(state.countText());
    for (int k = 1; k <= audio && k <= editing::EditorState::kLists; ++k) {
        shown.audio.push_back(shownCode(state.list(k)));
    }
    const int subtitles = number(state.subtitleCountText());
    for (int k = 1; k <= subtitles && k <= editing::EditorState::kSubtitleLists; ++k) {
        shown.subtitles.push_back(shownCode(state.subtitle(k)));
    }
    return shown;
}

RuleOutcome applyRules(editing::EditorState& state, const LibraryRules& rules,
                       const media::ProbeResult* probe) {
    RuleOutcome outcome;
    // With a probe given for a rule that needs one, the outcome starts as matched, so a title set
    // that no preference fits is still not skipped.
    outcome.matched = probe && rules.needsProbe();
    if (probe && rules.countsFromVob) countsFromVob(state, *probe, outcome);
    if (probe && rules.forcedFromVob) forcedFromVob(state, *probe, outcome);
    // The preferences run after the probe rules and look only at the streams within the counts
    // those rules may have lowered.
    if (!rules.preferAudio.empty()) preferAudio(state, rules.preferAudio, outcome);
    if (!rules.preferSubtitles.empty()) preferSubtitle(state, rules.preferSubtitles, outcome);
    return outcome;
}

}  // namespace cli
