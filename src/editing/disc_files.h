#pragma once

#include <string>

#include "ifo/byte_file.h"
#include "ifo/disc_source.h"
#include "txn/storage.h"

namespace editing {

// The folder or image at `path` as `storage` holds it: a folder's entries, each file with its
// size, listed through the storage; an image's files as its own file systems locate them.
// Throws IoError naming the path.
ifo::DiscSource openDisc(txn::Storage& storage, const std::string& path);

// True when the entry `name` of a folder disc is a folder (followed through a link, as a
// reader would).
bool isSubfolder(txn::Storage& storage, const ifo::DiscSource& source, const std::string& name);

// The whole of the disc's file `name` (its extent, in an image), read through `storage` for
// reading only, so that a disc on read-only media is read like any other.
ifo::Bytes readDiscFile(txn::Storage& storage, const ifo::DiscSource& source,
                        const std::string& name);

}  // namespace editing
