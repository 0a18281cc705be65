/*
 * Fixed hyphenated codes that name each refusal the editor raises, next to the transaction's own
 * codes. A refusal carries one of them with its message, as restoreFromBackups does with kNoMovie,
 * kNothingToRestore and kRestoreSize.
 */
#pragma once

#include "ifo/error.h"

// The codes of the editor's refusals, beside the transaction's (txn/refusal.h).
namespace editing::code {

// Inline variables, so every file that includes this header shares one object per code.
inline const ifo::ErrorCode kNoMovie{"no-movie"};
inline const ifo::ErrorCode kChoiceCancelled{"choice-cancelled"};
inline const ifo::ErrorCode kCount{"count"};
inline const ifo::ErrorCode kLists{"lists"};
inline const ifo::ErrorCode kBeyondPlayed{"beyond-played"};
inline const ifo::ErrorCode kSubtitleCount{"subtitle-count"};
inline const ifo::ErrorCode kDamaged{"damaged"};
inline const ifo::ErrorCode kBackup{"backup"};
inline const ifo::ErrorCode kTwoSpellings{"two-spellings"};
inline const ifo::ErrorCode kNothingToUndo{"nothing-to-undo"};
inline const ifo::ErrorCode kUndoChanged{"undo-changed"};
inline const ifo::ErrorCode kReorder{"reorder"};
inline const ifo::ErrorCode kReorderVob{"reorder-vob"};
inline const ifo::ErrorCode kReorderBackup{"reorder-backup"};
inline const ifo::ErrorCode kNothingToRestore{"nothing-to-restore"};
inline const ifo::ErrorCode kRestoreSize{"restore-size"};
inline const ifo::ErrorCode kReorderIndirect{"reorder-indirect"};

}  // namespace editing::code
