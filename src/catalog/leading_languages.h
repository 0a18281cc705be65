#pragma once

namespace catalog {

// The items every language list starts with, in this order: "Не задан" and the two languages
// most discs carry.
struct LeadingLanguage {
    const char* code;
    const char* text;
};
inline constexpr LeadingLanguage kLeadingLanguages[] = {
    {"", "Не задан"}, {"ru", "Русский"}, {"en", "Английский"}};

}  // namespace catalog
