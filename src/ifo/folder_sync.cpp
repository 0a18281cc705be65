#include "ifo/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ifo/io_error.h"

namespace ifo {

namespace {

// Without the trailing slash, so that an error names the folder as the user knows it.
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void syncFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw IoError::fromErrno(errno, folder);
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0) throw IoError::fromErrno(error, folder);
}

}  // namespace ifo
