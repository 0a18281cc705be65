/*
 * Holds the audio and subtitle purpose tables, each built once on its first call as a
 * function-local static. It looks a purpose up in a given table by its numeric value or by its
 * command-line word, returning a pointer into that table, or null when nothing matches.
 */
#include "catalog/purposes.h"

namespace catalog {

const std::vector<Purpose>& audioPurposes() {
    static const std::vector<Purpose> purposes = {
        {0, "unspecified", "Не указано"},
        {1, "normal", "Обычная"},
        {2, "impaired", "Для слабовидящих"},
        {3, "comments", "Комментарии режиссёра"},
        {4, "comments2", "Другие комментарии режиссёра"},
    };
    return purposes;
}

const std::vector<Purpose>& subtitlePurposes() {
    static const std::vector<Purpose> purposes = {
        {0, "unspecified", "Не указано"},
        {1, "normal", "Обычные"},
        {2, "large", "Крупные"},
        {3, "children", "Для детей"},
        {5, "captions", "Титры"},
        {6, "large-captions", "Крупные титры"},
        {7, "children-captions", "Титры для детей"},
        {9, "forced", "Принудительные"},
        {13, "comments", "Комментарии режиссёра"},
        {14, "large-comments", "Крупные комментарии режиссёра"},
        {15, "children-comments", "Комментарии режиссёра для детей"},
    };
    return purposes;
}

// Values absent from the table, such as 4 or 10 for subtitles, give null; the pointer lives as
// long as the table it points into.
const Purpose* findPurpose(const std::vector<Purpose>& purposes, int value) {
    for (const Purpose& purpose : purposes) {
        if (purpose.value == value) return &purpose;
    }
    return nullptr;
}

const Purpose* findPurpose(const std::vector<Purpose>& purposes, const std::string& word) {
    for (const Purpose& purpose : purposes) {
        if (purpose.word == word) return &purpose;
    }
    return nullptr;
}

}  // namespace catalog
