/*
 * Builds a WriteSummary by comparing the editor state's stream counts and lists with the title
 * set's information bytes as the disc holds them now, and turns it into Russian log text.
 * summarizeWrite reads the declared audio and subpicture counts from those bytes, records any
 * count the user changed and the declared streams that count leaves out, then has editedLists
 * compare each kept list's language and purpose with its stream entry. editsText joins the
 * non-empty fields in a fixed order, and writtenText uses that text only when anyEdit holds.
 */
#include "editing/write_summary.h"

#include <algorithm>

#include "catalog/conversions.h"
#include "ifo/checked_bytes.h"
#include "ifo/layout.h"

namespace editing {

namespace {

// The kept lists among the first `count` (the streams the disc declares: those added are
// named by the count) whose language or purpose the user changed, against
// the stream tables of `file` as the disc holds them now (after a write, too): list k stands
// for the stream its `from` names there.
template <typename Lists>
void editedLists(const Lists& lists, int count, const ifo::CheckedBytes& file,
                 std::uint64_t (*entry)(int), std::vector<int>& languages,
                 std::vector<int>& purposes) {
    // Stops at whichever comes first, the count or the number of lists, so a short list array is
    // never indexed past its end.
    for (int k = 1; k <= count && k <= static_cast<int>(lists.size()); ++k) {
        const StreamList& list = lists[static_cast<std::size_t>(k - 1)];
        // A list moved by the user is compared with the disc stream it came from: list 1 with
        // `from` 3 is checked against entry 3, while a `from` of 0 falls back to position k.
        const std::uint64_t at = entry(list.from > 0 ? list.from : k);
        const std::string stored{static_cast<char>(file.u8(at + ifo::kEntryLanguage)),
                                 static_cast<char>(file.u8(at + ifo::kEntryLanguage + 1))};
        // An empty code is not counted as a language edit, even if the stored bytes differ.
        if (!list.code.empty() && list.code != stored) languages.push_back(k);
        if (list.purpose != file.u8(at + ifo::kEntryCodeExtension)) purposes.push_back(k);
    }
}

// Gives an empty vector when `from` exceeds `to`; for example, range(3, 2) means nothing is lost.
std::vector<int> range(int from, int to) {
    std::vector<int> numbers;
    for (int k = from; k <= to; ++k) numbers.push_back(k);
    return numbers;
}

std::string numbers(const std::vector<int>& list) {
    std::string text;
    // Puts no separator before the first number, so {1, 3} gives "1, 3".
    for (const int k : list) text += (text.empty() ? "" : ", ") + std::to_string(k);
    return text;
}

// "язык дорожки 1" or "языки дорожек 1, 3".
std::string named(const std::vector<int>& list, const std::string& one, const std::string& many) {
    // Uses the singular wording only for exactly one number.
    return (list.size() == 1 ? one : many) + " " + numbers(list);
}

}  // namespace

// The lost-stream lists are left out, so a summary that only loses streams reports no edit.
bool WriteSummary::anyEdit() const {
    return !audioLanguages.empty() || !audioPurposes.empty() || audioCount || audioOrder ||
           !subtitleLanguages.empty() || !subtitlePurposes.empty() || subtitleCount ||
           subtitleOrder || subtitleHidden;
}

WriteSummary summarizeWrite(const EditorState& state) {
    WriteSummary summary;
    // Stays null until the scan is complete and a disc is loaded, which makes the summary empty.
    const ScannedTitleSet* set =
        state.scanComplete() && state.disc() ? state.disc()->titleSet(state.titleSet()) : nullptr;
    const std::optional<int> count = catalog::TryStrToInt(state.countText());
    // A count that does not parse or lies outside 0..kLists yields an empty summary, the same as
    // no edits.
    if (!set || !count || *count < 0 || *count > EditorState::kLists) return summary;

    // The counts and entries as the disc holds them now: a write leaves them in the state.
    const ifo::CheckedBytes vts(set->readBytes(), set->ifo.name);
    const int declaredAudio = vts.u16(ifo::kVtsAudioCount);
    // An audio count of 0 records neither a count edit nor lost streams.
    if (*count != 0 && *count != declaredAudio) summary.audioCount = *count;
    if (*count != 0)
        summary.lostAudio = range(*count + 1, std::min(declaredAudio, EditorState::kLists));
    // Only streams that are both kept and declared are compared; streams added beyond the declared
    // count show up through audioCount instead.
    editedLists(state.lists(), std::min(*count, declaredAudio), vts, ifo::vtsAudioEntry,
                summary.audioLanguages, summary.audioPurposes);
    summary.audioOrder = audioReordered(state);

    const int declaredSubtitles = vts.u16(ifo::kVtsSubpictureCount);
    const std::optional<int> stated = catalog::TryStrToInt(state.subtitleCountText());
    // Subtitle text that does not parse, or is out of range, falls back to the declared count, so
    // it never records a count edit. Unlike audio, 0 is a real count here and can mark every
    // declared subtitle as lost.
    const int subtitles = stated && *stated >= 0 && *stated <= EditorState::kSubtitleLists
                              ? *stated
                              : declaredSubtitles;
    if (subtitles != declaredSubtitles) summary.subtitleCount = subtitles;
    summary.lostSubtitles =
        range(subtitles + 1, std::min(declaredSubtitles, EditorState::kSubtitleLists));
    editedLists(state.subtitles(), std::min(subtitles, declaredSubtitles), vts,
                ifo::vtsSubpictureEntry, summary.subtitleLanguages, summary.subtitlePurposes);
    summary.subtitleOrder = subtitlesReordered(state);
    summary.subtitleHidden = state.subtitleHiddenChosen();
    return summary;
}

std::string editsText(const WriteSummary& summary) {
    std::vector<std::string> parts;
    if (!summary.audioLanguages.empty())
        parts.push_back(named(summary.audioLanguages, "язык дорожки", "языки дорожек"));
    if (!summary.audioPurposes.empty())
        parts.push_back(named(summary.audioPurposes, "назначение дорожки", "назначение дорожек"));
    if (summary.audioCount) parts.push_back("число дорожек " + std::to_string(*summary.audioCount));
    if (summary.audioOrder) parts.push_back("порядок дорожек");
    if (!summary.subtitleLanguages.empty())
        parts.push_back(named(summary.subtitleLanguages, "язык субтитров", "языки субтитров"));
    if (!summary.subtitlePurposes.empty())
        parts.push_back("назначение субтитров " + numbers(summary.subtitlePurposes));
    if (summary.subtitleCount)
        parts.push_back("число субтитров " + std::to_string(*summary.subtitleCount));
    if (summary.subtitleOrder) parts.push_back("порядок субтитров");
    if (summary.subtitleHidden) parts.push_back("фильм начнётся без субтитров");
    std::string text;
    // The parts are joined with "; ", in the order they were pushed above.
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i ? "; " : "") + parts[i];
    return text;
}

std::string writtenText(const WriteSummary& summary) {
    // When anyEdit is false, the write still changed bytes, but none of them were user edits.
    return summary.anyEdit() ? "Записано: " + editsText(summary) : kOnlyTablesTidied;
}

}  // namespace editing
