/*
 * Makes a read-only bind mount of a folder beside it, named with ".read-only" appended, and on
 * destruction unmounts it and removes the mount point.
 */
#include "support/read_only_mount.h"

#include <sys/mount.h>

#include <filesystem>

namespace fixtures {

ReadOnlyMount::ReadOnlyMount(const std::string& folder) : path_(folder + ".read-only") {
    std::filesystem::create_directory(path_);
    if (::mount(folder.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) != 0) return;
    mounted_ = true;
    // The first bind mount keeps the source's flags, so a second remount applies MS_RDONLY; if
    // that fails, the mount is undone so available() reports false.
    if (::mount(nullptr, path_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        ::umount(path_.c_str());
        mounted_ = false;
    }
}

ReadOnlyMount::~ReadOnlyMount() {
    if (mounted_) ::umount(path_.c_str());
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace fixtures
