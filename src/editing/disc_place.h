#pragma once

#include <string>

#include "ifo/disc_source.h"
#include "txn/journal.h"
#include "txn/transaction.h"

namespace editing {

inline const std::string kRefuseTwoSpellings =
    "В папке два файла с одним именем в разном регистре, проигрыватели могут взять любой из "
    "них: ";

inline const std::string kCopyReadOnlyDisc =
    "Файлы диска можно прочитать, но нельзя изменить здесь: сначала скопируйте папку VIDEO_TS в "
    "папку, доступную для записи, и укажите копию";
inline const std::string kCopyReadOnlyImage =
    "Образ диска можно прочитать, но нельзя изменить здесь: сначала скопируйте образ в папку, "
    "доступную для записи, и укажите копию";

// Where the transaction finds the disc's files: the folder and its video_ts.ifo, or the
// image's folder and the image.
txn::DiscPlace placeOf(const ifo::DiscSource& source);

// The write's session on the disc at `place`; a disc that can be read but not written here
// is refused with the advice to copy it first.
txn::Session openWritable(txn::Storage& storage, const txn::DiscPlace& place,
                          txn::UndoStore* store);

// The file `name` of the disc as a member of a write: the file as the folder spells it, or
// its extent in the image. Refused, naming both, when the folder spells the name twice.
txn::Member memberOf(const ifo::DiscSource& source, const std::string& name);

}  // namespace editing
