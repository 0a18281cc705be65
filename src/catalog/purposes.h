#pragma once

#include <string>
#include <vector>

namespace catalog {

// A stream's purpose, the code extension of its attribute entry.
struct Purpose {
    int value;
    std::string word;  // trovik-cli's name for it
    std::string text;  // as the windows show it
};

// 0 not specified, 1 normal, 2 for the visually impaired, 3 director's comments,
// 4 alternate director's comments.
const std::vector<Purpose>& audioPurposes();
// 0 not specified, 1 normal, 2 large, 3 children, 5 normal captions, 6 large captions,
// 7 children's captions, 9 forced, 13 director's comments, 14 large director's comments,
// 15 children's director's comments.
const std::vector<Purpose>& subtitlePurposes();

// The purpose of `value` in `purposes`, or null for a value the format does not define.
const Purpose* findPurpose(const std::vector<Purpose>& purposes, int value);
const Purpose* findPurpose(const std::vector<Purpose>& purposes, const std::string& word);

}  // namespace catalog
