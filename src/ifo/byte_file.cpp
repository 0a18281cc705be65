#include "ifo/byte_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "ifo/io_error.h"

namespace ifo {

namespace {

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

void checkPosition(std::uint64_t position) {
    if (position >= ByteFile::kPositionLimit) throw IoError::fromErrno(EINVAL);
}

}  // namespace

std::string resolveInFolder(const std::string& folder, const std::string& name) {
    const std::string exact = joinPath(folder, name);
    struct stat info;
    if (::lstat(exact.c_str(), &info) == 0) return exact;
    if (errno != ENOENT) throw IoError::fromErrno(errno);

    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) throw IoError::fromErrno(errno);
    // Of several spellings that match, the smallest wins, so the scan and the write agree.
    std::string best;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 &&
            (best.empty() || entry->d_name < best)) {
            best = entry->d_name;
        }
    }
    if (best.empty()) throw IoError(IoError::kFileNotFound);
    return joinPath(folder, best);
}

void checkFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw IoError::fromErrno(errno);
    ::close(fd);
}

ByteFile ByteFile::open(const std::string& folder, const std::string& name) {
    std::string path = resolveInFolder(folder, name);

    // Only regular files: a directory, FIFO or device under a disc file's name is refused
    // before it is opened, so nothing can block or have side effects.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) throw IoError::fromErrno(errno);
    if (!S_ISREG(info.st_mode)) throw IoError(IoError::kAccessDenied);

    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw IoError::fromErrno(errno);
    ByteFile file(fd, std::move(path));
    // The entry may have been swapped since the stat above.
    if (::fstat(fd, &info) != 0) throw IoError::fromErrno(errno);
    if (!S_ISREG(info.st_mode)) throw IoError(IoError::kAccessDenied);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        throw IoError::fromErrno(errno);
    }
    return file;
}

ByteFile::ByteFile(ByteFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

ByteFile& ByteFile::operator=(ByteFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

ByteFile::~ByteFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::uint8_t ByteFile::readByte(std::uint64_t position) {
    checkPosition(position);
    std::uint8_t byte = 0;
    const ssize_t got = ::pread(fd_, &byte, 1, static_cast<off_t>(position));
    if (got < 0) throw IoError::fromErrno(errno);
    if (got == 0) throw IoError(IoError::kReadBeyondEnd);
    return byte;
}

void ByteFile::write(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) {
    checkPosition(position);
    const ssize_t put = ::pwrite(fd_, bytes, count, static_cast<off_t>(position));
    if (put < 0) throw IoError::fromErrno(errno);
    if (static_cast<std::size_t>(put) != count) throw IoError(IoError::kDiskFull);
}

std::uint64_t ByteFile::size() const {
    struct stat info;
    if (::fstat(fd_, &info) != 0) throw IoError::fromErrno(errno);
    return static_cast<std::uint64_t>(info.st_size);
}

void ByteFile::flush() {
    if (::fsync(fd_) != 0) throw IoError::fromErrno(errno);
}

void ByteFile::close() {
    const int fd = std::exchange(fd_, -1);
    if (fd >= 0 && ::close(fd) != 0) throw IoError::fromErrno(errno);
}

}  // namespace ifo
