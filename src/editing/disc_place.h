#pragma once

#include <string>

#include "ifo/disc_source.h"
#include "txn/journal.h"
#include "txn/transaction.h"

namespace editing {

inline const std::string kRefuseTwoSpellings =
    "В папке два файла с одним именем в разном регистре, проигрыватели могут взять любой из "
    "них: ";

// Where the transaction finds the disc's files: the folder and its video_ts.ifo, or the
// image's folder and the image.
txn::DiscPlace placeOf(const ifo::DiscSource& source);

// The file `name` of the disc as a member of a write: the file as the folder spells it, or
// its extent in the image. Refused, naming both, when the folder spells the name twice.
txn::Member memberOf(const ifo::DiscSource& source, const std::string& name);

}  // namespace editing
