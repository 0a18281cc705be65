#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editing/editor_state.h"

namespace editing {

inline const std::string kNothingWritten = "Изменений нет, ничего не записано";
// The write changed bytes, none of them a language, purpose, count or order the user chose.
inline const std::string kOnlyTablesTidied =
    "Записано: исправлены служебные сведения о дорожках, языки и число дорожек прежние";

// What the user's edits make the write do to the chosen title set, stream by stream: the
// numbers are the positions the lists show (1 …).
struct WriteSummary {
    std::vector<int> audioLanguages;
    std::vector<int> audioPurposes;
    std::optional<int> audioCount;  // when it differs from the declared count
    bool audioOrder = false;
    std::vector<int> subtitleLanguages;
    std::vector<int> subtitlePurposes;
    std::optional<int> subtitleCount;
    bool subtitleOrder = false;
    bool subtitleHidden = false;  // the title starts with no subtitle shown
    // Declared streams that the counts leave out: players lose them.
    std::vector<int> lostAudio;
    std::vector<int> lostSubtitles;

    bool anyEdit() const;
};

// The edits in the state against what the scan read. Empty before a complete scan, and for a
// count that the write would refuse.
WriteSummary summarizeWrite(const EditorState& state);

// The edits in words: "языки дорожек 1, 3; число дорожек 2"; empty for none.
std::string editsText(const WriteSummary& summary);
// The log line of a write that changed bytes: "Записано: языки дорожек 1, 3; число дорожек 2".
std::string writtenText(const WriteSummary& summary);

}  // namespace editing
