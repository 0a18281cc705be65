/*
 * Opens one disc entry read-only through a file descriptor and reads byte ranges of it, with
 * positions counted from the entry's own start, since each pread adds the entry's offset inside
 * its container. open resolves the name through DiscSource, refuses anything but a regular file,
 * and takes the size from the entry's length or else the file's own size. The object owns the
 * descriptor: a move hands it over and leaves -1 behind, and the destructor or close releases it
 * once.
 */
#include "ifo/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "ifo/io_error.h"

namespace ifo {

ByteFile ByteFile::open(const DiscSource& source, const std::string& name, Links links) {
    const DiscSource::Entry& entry = source.find(name);
    const std::string path = source.displayPath(entry.name);
    // O_NONBLOCK: a FIFO under a disc file's name must not block the open; it has no effect
    // on the regular files that pass the check below.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // O_NOFOLLOW makes the open fail when the container path's last component is a symbolic link.
    if (links == Links::kRefuse) flags |= O_NOFOLLOW;
    const int fd = ::open(entry.container.c_str(), flags);
    if (fd < 0) throw IoError::fromErrno(errno, path);
    // Made before the checks so that its destructor closes the descriptor if either check throws.
    ByteFile file(fd, path, entry.offset, 0);
    struct stat info;
    if (::fstat(fd, &info) != 0) throw IoError::fromErrno(errno, path);
    if (!S_ISREG(info.st_mode)) throw IoError(RuntimeError::kAccessDenied, path);
    file.size_ = entry.length.value_or(static_cast<std::uint64_t>(info.st_size));
    // The extent must end inside the container; for example, offset 4096 with size 8192 needs a
    // file of at least 12288 bytes.
    if (entry.offset + file.size_ > static_cast<std::uint64_t>(info.st_size)) {
        throw IoError(RuntimeError::kReadBeyondEnd, path);
    }
    return file;
}

ByteFile::ByteFile(ByteFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      path_(std::move(other.path_)),
      offset_(other.offset_),
      size_(other.size_) {}

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
    if (this != &other) {
        // The descriptor this object held is closed before it takes over the other's.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        offset_ = other.offset_;
        size_ = other.size_;
    }
    return *this;
}

ByteFile::~ByteFile() {
    if (fd_ >= 0) ::close(fd_);
}

Bytes ByteFile::readAll() { return read(0, static_cast<std::size_t>(size_)); }

Bytes ByteFile::read(std::uint64_t position, std::size_t count) {
    if (position + count > kPositionLimit) throw IoError::fromErrno(EINVAL, path_);
    Bytes bytes(count);
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop continues from where it stopped; EINTR
    // retries, and zero bytes means the file ended before count bytes.
    while (done < count) {
        const ssize_t got = ::pread(fd_, bytes.data() + done, count - done,
                                    static_cast<off_t>(offset_ + position + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw IoError::fromErrno(errno, path_);
        if (got == 0) throw IoError(RuntimeError::kReadBeyondEnd, path_);
        done += static_cast<std::size_t>(got);
    }
    return bytes;
}

void ByteFile::close() {
    // The member is cleared before closing, so the destructor never closes the same descriptor
    // again after a failed close.
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0) throw IoError::fromErrno(errno, path_);
}

}  // namespace ifo
