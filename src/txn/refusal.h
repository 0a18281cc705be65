#pragma once

#include <string>

#include "ifo/error.h"

namespace txn {

// The write will not run: the state does not describe the title set, the disc's tables would
// send it outside a file, or the files are not the ones the scan read. Nothing was written.
class WriteRefused : public ifo::Error {
  public:
    using ifo::Error::Error;
};

// A journal beside the disc that recovery will not use: it is left in place, nothing was
// changed, and the disc is neither scanned nor written until the journal is removed.
class JournalRefused : public WriteRefused {
  public:
    using WriteRefused::WriteRefused;
};

// A write that started and failed. The message says whether the files are as they were or
// the journal was kept for the next scan to restore them.
class WriteFailed : public ifo::Error {
  public:
    using ifo::Error::Error;
};

}  // namespace txn
