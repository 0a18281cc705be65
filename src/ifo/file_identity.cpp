/*
 * Builds a FileIdentity from stat's fields, leaving bornNs at zero.
 */
#include "ifo/file_identity.h"

#include <sys/stat.h>

namespace ifo {

FileIdentity identityFromStat(const struct stat& info, std::uint64_t offset) {
    // Modification time in nanoseconds: 2 s plus 5 ns gives 2000000005.
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
            static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            offset};
}

}  // namespace ifo
