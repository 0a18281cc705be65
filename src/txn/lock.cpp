/*
 * Opens the Video Manager file through the disc source and tries its write lock once, without
 * waiting. If another holder has it, the write is refused with kRefuseBusy.
 */
#include "txn/lock.h"

#include "ifo/layout.h"
#include "txn/refusal.h"

namespace txn {

DiscLock DiscLock::take(const ifo::DiscSource& source) {
    ifo::ByteFile file = ifo::ByteFile::open(source, ifo::kVmgIfo);
    if (!file.tryLock()) throw WriteRefused(kRefuseBusy, file.path());
    return DiscLock(std::move(file));
}

}  // namespace txn
