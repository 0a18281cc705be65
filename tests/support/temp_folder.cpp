/*
 * Makes a fresh temporary folder with mkdtemp and removes it with its contents on destruction, and
 * holds a file's immutable flag on through the file-flag ioctls for as long as a guard lives.
 */
#include "support/temp_folder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fixtures {

namespace {

bool setImmutable(const std::string& path, bool on) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        // The current flags are read first so that only the immutable bit changes and every other
        // attribute stays as it was.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "trovik-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ImmutableFile::ImmutableFile(std::string path) : path_(std::move(path)) {
    set_ = setImmutable(path_, true);
}

ImmutableFile::~ImmutableFile() {
    // Only clears the flag if this guard succeeded in setting it.
    if (set_) setImmutable(path_, false);
}

}  // namespace fixtures
