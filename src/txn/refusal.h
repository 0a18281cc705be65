#pragma once

#include <string>

#include "ifo/error.h"

namespace txn {

// The write will not run: the state does not describe the title set, the disc's tables would
// send it outside a file, or the files are not the ones the scan read. Nothing was written.
class WriteRefused : public ifo::Error {
  public:
    // `code`: which refusal, one of the words below.
    WriteRefused(ifo::ErrorCode code, const std::string& message, std::string file = {})
        : ifo::Error(message, std::move(file), std::move(code)) {}
};

// A journal beside the disc that recovery will not use: it is left in place, nothing was
// changed, and the disc is neither scanned nor written until the journal is removed.
class JournalRefused : public WriteRefused {
  public:
    using WriteRefused::WriteRefused;
};

// The codes of refusals and failures of the write, the undo and recovery.
namespace code {
inline const ifo::ErrorCode kBusy{"busy"};
inline const ifo::ErrorCode kLink{"link"};
inline const ifo::ErrorCode kLinked{"linked"};
inline const ifo::ErrorCode kStale{"stale"};
inline const ifo::ErrorCode kResize{"resize"};
inline const ifo::ErrorCode kReadOnly{"read-only"};
inline const ifo::ErrorCode kJournalMismatch{"journal-mismatch"};
inline const ifo::ErrorCode kJournalRefused{"journal-refused"};
inline const ifo::ErrorCode kJournalDamaged{"journal-damaged"};
inline const ifo::ErrorCode kJournalReadOnly{"journal-read-only"};
inline const ifo::ErrorCode kFailedRestored{"failed-restored"};
inline const ifo::ErrorCode kFailedJournalKept{"failed-journal-kept"};
}  // namespace code

// A write that started and failed. The message says whether the files are as they were or
// the journal was kept for the next scan to restore them.
class WriteFailed : public ifo::Error {
  public:
    WriteFailed(ifo::ErrorCode code, const std::string& message, std::string file = {})
        : ifo::Error(message, std::move(file), std::move(code)) {}
};

}  // namespace txn
