#pragma once

#include <optional>
#include <string>

namespace cli {

// The name of the network file system that `type` (statfs's f_type) stands for, or nothing for
// a local one. On these a write's durability rests on the server's flushing.
std::optional<std::string> networkFileSystemName(long type);

// The network file system `path` lies on; nothing when it is local or cannot be examined.
std::optional<std::string> networkFileSystemOf(const std::string& path);

}  // namespace cli
