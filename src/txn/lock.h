#pragma once

#include "ifo/byte_file.h"
#include "ifo/disc_source.h"

namespace txn {

inline const std::string kRefuseBusy =
    "Этот диск сейчас записывает другая программа или другое окно. Дождитесь конца той "
    "записи и повторите";

// The disc's write lock, held on video_ts.ifo, which every write, undo and recovery of the
// disc takes first. Refused at once when another holds it.
class DiscLock {
  public:
    static DiscLock take(const ifo::DiscSource& source);
    const ifo::ByteFile& file() const { return file_; }

  private:
    explicit DiscLock(ifo::ByteFile file) : file_(std::move(file)) {}
    ifo::ByteFile file_;
};

}  // namespace txn
