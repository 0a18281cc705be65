#include "cli/report.h"

#include <nlohmann/json.hpp>

#include "catalog/languages.h"
#include "catalog/purposes.h"

namespace cli {

namespace {

using nlohmann::json;

json codeOrNull(const std::string& code) { return code.empty() ? json(nullptr) : json(code); }

// The desktop program's list item for a code: its index in the language catalogue, or null
// for a code outside it.
json itemOf(const std::string& code) {
    const int index = catalog::languageItemIndex(code);
    return index < 0 ? json(nullptr) : json(index);
}

std::string purposeWord(const std::vector<catalog::Purpose>& purposes, int value) {
    const catalog::Purpose* purpose = catalog::findPurpose(purposes, value);
    return purpose ? purpose->word : std::to_string(value);
}

json titleSets(const editing::EditorState& state) {
    json sets = json::array();
    if (!state.disc()) return sets;
    for (const editing::ScannedTitleSet& set : state.disc()->titleSets) {
        sets.push_back({{"number", set.number},
                        {"time", set.longest.text()},
                        {"audioStreams", set.declaredAudio},
                        {"movie", set.number == state.disc()->movie}});
    }
    return sets;
}

}  // namespace

void printPlain(std::ostream& out, const editing::EditorState& state, const Outcome& outcome) {
    for (const std::string& line : state.log()) out << line << '\n';
    out << '\n';
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        const editing::StreamList& list = state.list(k);
        // Names beyond the leading items load the catalogue, so only when a list holds one.
        out << "Аудио дорожка № " << k << ", язык: " << catalog::languageText(list.code)
            << ", на диске: " << (list.readCode.empty() ? "не задан" : list.readCode)
            << (list.enabled ? "" : " (недоступна)") << '\n';
    }
    out << "Количество реальных звуковых дорожек в фильме: " << state.countText() << '\n';
    for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
        const editing::StreamList& list = state.subtitle(k);
        if (!list.enabled) continue;
        out << "Субтитры № " << k << ", язык: " << catalog::languageText(list.code)
            << ", на диске: " << (list.readCode.empty() ? "не задан" : list.readCode) << '\n';
    }
    out << "Количество дорожек субтитров: " << state.subtitleCountText() << '\n';
    if (outcome.written) out << "Все изменения записаны\n";
    if (outcome.undone) out << "Последняя запись отменена\n";
}

void printJson(std::ostream& out, const editing::EditorState& state, const Outcome& outcome) {
    json lists = json::array();
    for (const editing::StreamList& list : state.lists()) {
        lists.push_back({{"enabled", list.enabled},
                         {"item", itemOf(list.code)},
                         {"code", codeOrNull(list.readCode)},
                         {"chosenCode", codeOrNull(list.code)},
                         {"purpose", purposeWord(catalog::audioPurposes(), list.purpose)}});
    }
    json subtitles = json::array();
    for (const editing::StreamList& list : state.subtitles()) {
        subtitles.push_back({{"enabled", list.enabled},
                             {"code", codeOrNull(list.readCode)},
                             {"chosenCode", codeOrNull(list.code)},
                             {"purpose", purposeWord(catalog::subtitlePurposes(), list.purpose)}});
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
        {"written", outcome.written},
        {"undone", outcome.undone},
        {"error", outcome.error ? json(*outcome.error) : json(nullptr)},
        {"errorFile", outcome.errorFile ? json(*outcome.errorFile) : json(nullptr)},
        {"hint", outcome.hint ? json(*outcome.hint) : json(nullptr)},
    };
    // Paths and log lines may hold bytes that are not UTF-8; replace rather than fail.
    out << report.dump(2, ' ', false, json::error_handler_t::replace) << '\n';
}

}  // namespace cli
