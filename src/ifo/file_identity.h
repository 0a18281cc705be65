#pragma once

#include <cstdint>

struct stat;

namespace ifo {

// Which file, and which state of it: another file under the same name, or the same file
// changed, compares unequal.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    // Where the information file starts inside its container (0 for a file of its own).
    std::uint64_t offset = 0;
    // When the file was made, where its file system keeps that (0 where it does not): unlike
    // the device, it survives a remount, and unlike the inode number, it is not given again
    // to a file made after this one was removed.
    std::int64_t bornNs = 0;

    bool sameFile(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    // The same file after a rename or a remount; nothing can tell without a birth time.
    bool sameFileAnywhere(const FileIdentity& other) const {
        return bornNs != 0 && bornNs == other.bornNs && inode == other.inode;
    }
    bool operator==(const FileIdentity&) const = default;
};

// The identity of a file as stat() describes it; `offset` for an extent inside it.
FileIdentity identityFromStat(const struct stat& info, std::uint64_t offset);

}  // namespace ifo
