#pragma once

#include <string>

#include "ifo/byte_file.h"

namespace txn {

// Writes all of `bytes` at the position of `fd`, again after a short write. Throws IoError
// naming `path`; no space left is kDiskFull.
void writeAll(int fd, const ifo::Bytes& bytes, const std::string& path);

// Flushes the folder that holds `path`, so that a file made, renamed or removed there stays
// so after a crash. Throws IoError naming the folder.
void syncFolderOf(const std::string& path);

}  // namespace txn
