/*
 * Prints the result for a single disc in one of two forms. The plain form gives the log, every
 * audio list, the enabled subtitle lists, the counts, any probe lines and a closing status. The
 * JSON form is one indented document. Both read the lists from the EditorState and what the run
 * did from the Outcome. In the JSON, an unknown value is given as null rather than left out: codes
 * that are not letter pairs, attributes not read, title set 0, no probe, no error.
 */
#include "cli/report.h"

#include <nlohmann/json.hpp>

#include "catalog/languages.h"
#include "catalog/purposes.h"
#include "cli/probe_report.h"
#include "ifo/layout.h"

namespace cli {

namespace {

using nlohmann::json;

// An empty chosen code becomes null.
json codeOrNull(const std::string& code) { return code.empty() ? json(nullptr) : json(code); }

// The stored code: its letters, or null for 0/0 and for bytes that are not two ASCII letters.
json storedCode(const std::string& bytes) {
    return catalog::isLetterPair(bytes) ? json(bytes) : json(nullptr);
}

// The stored code's two bytes in hex ("ffff", "0000"), null for a stream the scan did not read.
json codeBytes(const editing::StreamList& list) {
    // Attributes shorter than the language offset plus two bytes mean the entry was not read, so
    // null is returned rather than reading past the end.
    if (list.attributes.size() < ifo::kEntryLanguage + 2) return nullptr;
    const auto at = list.attributes.begin() + ifo::kEntryLanguage;
    return catalog::codeBytesHex(std::string(at, at + 2));
}

std::string shownStoredCode(const std::string& bytes) {
    // An empty code read from the disc means it was not set; any other bytes, letters or not, are
    // shown by storedCodeText.
    return bytes.empty() ? "не задан" : catalog::storedCodeText(bytes);
}

// The desktop program's list item for a code: its index in the language catalogue, or null
// for a code outside it.
json itemOf(const std::string& code) {
    const int index = catalog::languageItemIndex(code);
    return index < 0 ? json(nullptr) : json(index);
}

std::string purposeWord(const std::vector<catalog::Purpose>& purposes, int value) {
    const catalog::Purpose* purpose = catalog::findPurpose(purposes, value);
    // A value missing from the catalogue is shown as its number, so 7 prints as "7".
    return purpose ? purpose->word : std::to_string(value);
}

// The number the probe knows list k's stream by: as scanned, before a new order is written.
int scanned(const editing::StreamList& list, int k) { return list.from != 0 ? list.from : k; }

json vobStreamOf(const editing::StreamList& list) {
    return list.vobStream ? json(*list.vobStream) : json(nullptr);
}

json titleSets(const editing::EditorState& state) {
    json sets = json::array();
    if (!state.disc()) return sets;
    for (const editing::ScannedTitleSet& set : state.disc()->titleSets) {
        sets.push_back(
            {{"number", set.number},
             {"time", editing::timeText(set.longest)},
             {"audioStreams", set.declaredAudio},
             {"movie", set.number == state.disc()->movie},
             {"present", set.present},
             {"unreadable", set.unreadable.empty() ? json(nullptr) : json(set.unreadable)}});
    }
    return sets;
}

}  // namespace

void printPlain(std::ostream& out, const editing::EditorState& state, const Outcome& outcome) {
    for (const std::string& line : state.log()) out << line << '\n';
    out << '\n';
    // Every audio list is printed, and a disabled one is marked; subtitle lists that are disabled
    // are skipped instead.
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        const editing::StreamList& list = state.list(k);
        // Names beyond the leading items load the catalogue, so only when a list holds one.
        out << "Аудио дорожка № " << k << ", язык: " << catalog::languageText(list.code)
            << ", на диске: " << shownStoredCode(list.readCode)
            << (list.enabled ? "" : " (недоступна)") << '\n';
    }
    out << "Количество реальных звуковых дорожек в фильме: " << state.countText() << '\n';
    for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
        const editing::StreamList& list = state.subtitle(k);
        if (!list.enabled) continue;
        out << "Субтитры № " << k << ", язык: " << catalog::languageText(list.code)
            << ", на диске: " << shownStoredCode(list.readCode) << '\n';
    }
    out << "Количество дорожек субтитров: " << state.subtitleCountText() << '\n';
    if (outcome.probe) printProbePlain(out, *outcome.probe);
    // The success line needs both a write and a change, and the undo line is left out when the run
    // recovered rather than undid.
    if (outcome.written && outcome.changed) out << "Все изменения записаны\n";
    if (outcome.undone && !outcome.recovered) out << "Последняя запись отменена\n";
}

namespace {

json startJson(const std::optional<plan::StartStreams>& start) {
    if (!start) return nullptr;
    return {{"audio", start->audio},
            {"subtitle", start->subtitle ? json(*start->subtitle) : json(nullptr)}};
}

}  // namespace

void printJson(std::ostream& out, const editing::EditorState& state, const Outcome& outcome) {
    json lists = json::array();
    for (const editing::StreamList& list : state.lists()) {
        // Taken before the push, the array's size gives the list's position counting from 1.
        const int k = static_cast<int>(lists.size()) + 1;
        lists.push_back({{"enabled", list.enabled},
                         {"inVob", audioInVob(outcome.probe, scanned(list, k))},
                         {"item", itemOf(list.code)},
                         {"code", storedCode(list.readCode)},
                         {"codeBytes", codeBytes(list)},
                         {"chosenCode", codeOrNull(list.code)},
                         {"purpose", purposeWord(catalog::audioPurposes(), list.purpose)},
                         {"vobStream", vobStreamOf(list)},
                         {"from", list.from}});
    }
    json subtitles = json::array();
    for (const editing::StreamList& list : state.subtitles()) {
        const int k = static_cast<int>(subtitles.size()) + 1;
        subtitles.push_back({{"enabled", list.enabled},
                             {"inVob", subtitleInVob(outcome.probe, scanned(list, k))},
                             {"code", storedCode(list.readCode)},
                             {"codeBytes", codeBytes(list)},
                             {"chosenCode", codeOrNull(list.code)},
                             {"purpose", purposeWord(catalog::subtitlePurposes(), list.purpose)},
                             {"vobStream", vobStreamOf(list)},
                             {"from", list.from}});
    }
    const json report = {
        {"log", state.log()},
        {"warnings", state.warnings()},
        {"movieIfoFile", state.movieIfoFile()},
        {"titleSets", titleSets(state)},
        {"titleSet", state.titleSet() ? json(state.titleSet()) : json(nullptr)},
        {"count", state.countText()},
        {"lists", lists},
        {"subtitleCount", state.subtitleCountText()},
        {"subtitles", subtitles},
        {"startsWith", startJson(outcome.starts.now)},
        {"plannedStartsWith", startJson(outcome.starts.planned)},
        {"written", outcome.written},
        {"restored", outcome.restored},
        {"changed", outcome.changed},
        {"undone", outcome.undone},
        {"recovered", outcome.recovered},
        {"probe", outcome.probe ? probeJson(*outcome.probe) : json(nullptr)},
        {"error", outcome.error ? json(*outcome.error) : json(nullptr)},
        {"errorFile", outcome.errorFile ? json(*outcome.errorFile) : json(nullptr)},
        {"errorCode", outcome.errorCode ? json(*outcome.errorCode) : json(nullptr)},
        {"hint", outcome.hint ? json(*outcome.hint) : json(nullptr)},
        {"warnings", state.warnings()},
    };
    // Paths and log lines may hold bytes that are not UTF-8; replace rather than fail.
    out << report.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace cli
