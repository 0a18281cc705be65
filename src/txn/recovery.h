#pragma once

#include "ifo/disc_source.h"
#include "txn/lock.h"

namespace txn {

// Puts back what an interrupted write on `source` replaced, when its journal is there and
// complete; a torn journal is removed. Takes the disc's lock unless `held` is it. True when
// bytes were restored.
bool recoverInterruptedWrite(const ifo::DiscSource& source, const DiscLock* held = nullptr);

}  // namespace txn
