#include "cli/report.h"

#include <nlohmann/json.hpp>

#include "editing/languages.h"

namespace cli {

void printPlain(std::ostream& out, const editing::EditorState& state, const Outcome& outcome) {
    for (const std::string& line : state.log()) out << line << '\n';
    out << '\n';
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        const editing::LanguageList& list = state.list(k);
        // Names beyond the leading items load the catalogue, so only when a list holds one.
        out << "Аудио дорожка № " << k
            << ", язык: " << editing::languageText(editing::codeToWrite(list))
            << ", на диске: " << (list.readCode.empty() ? "не задан" : list.readCode)
            << (list.enabled ? "" : " (недоступна)") << '\n';
    }
    out << "Количество реальных звуковых дорожек в фильме: " << state.countText() << '\n';
    if (outcome.written) out << "Все изменения записаны\n";
}

void printJson(std::ostream& out, const editing::EditorState& state, const Outcome& outcome) {
    nlohmann::json lists = nlohmann::json::array();
    for (const editing::LanguageList& list : state.lists()) {
        const auto codeOrNull = [](const std::string& code) {
            return code.empty() ? nlohmann::json(nullptr) : nlohmann::json(code);
        };
        lists.push_back({{"enabled", list.enabled},
                         {"item", list.item},
                         {"code", codeOrNull(list.readCode)},
                         {"chosenCode", codeOrNull(list.chosenCode)}});
    }
    const nlohmann::json report = {
        {"log", state.log()},
        {"movieIfoFile", state.movieIfoFile()},
        {"count", state.countText()},
        {"lists", lists},
        {"written", outcome.written},
        {"error", outcome.error ? nlohmann::json(*outcome.error) : nlohmann::json(nullptr)},
    };
    // Paths and log lines may hold bytes that are not UTF-8; replace rather than fail.
    out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

}  // namespace cli
