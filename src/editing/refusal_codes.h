#pragma once

#include <string>

// The codes of the editor's refusals, beside the transaction's (txn/refusal.h).
namespace editing::code {

inline const std::string kNoMovie = "no-movie";
inline const std::string kCount = "count";
inline const std::string kLists = "lists";
inline const std::string kBeyondPlayed = "beyond-played";
inline const std::string kSubtitleCount = "subtitle-count";
inline const std::string kDamaged = "damaged";
inline const std::string kBackup = "backup";
inline const std::string kTwoSpellings = "two-spellings";
inline const std::string kNothingToUndo = "nothing-to-undo";
inline const std::string kUndoChanged = "undo-changed";
inline const std::string kReorder = "reorder";
inline const std::string kReorderVob = "reorder-vob";
inline const std::string kReorderBackup = "reorder-backup";

}  // namespace editing::code
