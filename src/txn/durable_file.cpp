/*
 * Helpers for durable writes. writeAll loops write() until every byte is out. syncFolderOf fsyncs
 * the directory that holds a path, so that a change to its entries survives a crash.
 */
#include "txn/durable_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "ifo/io_error.h"

namespace txn {

namespace {

// Without the trailing slash, so that an error names the folder as the user knows it.
std::string folderOf(const std::string& path) {
    // "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".".
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void writeAll(int fd, const ifo::Bytes& bytes, const std::string& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        // An interrupted write is retried. A write of zero bytes is reported as a full disk.
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) throw ifo::IoError::fromErrno(errno, path);
        if (put == 0) throw ifo::IoError(ifo::RuntimeError::kDiskFull, path);
        done += static_cast<std::size_t>(put);
    }
}

void syncFolderOf(const std::string& path) {
    const std::string folder = folderOf(path);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw ifo::IoError::fromErrno(errno, folder);
    const int synced = ::fsync(fd);
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    ::close(fd);
    if (synced != 0) throw ifo::IoError::fromErrno(error, folder);
}

}  // namespace txn
