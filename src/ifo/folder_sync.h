#pragma once

#include <string>

namespace ifo {

// Flushes the folder that holds `path`, so that a file made, renamed or removed there stays
// so after a crash. Throws IoError naming the folder.
void syncFolderOf(const std::string& path);

}  // namespace ifo
