/*
 * Implements Storage, Folder and StoredFile with POSIX and Linux calls. Each folder is held as an
 * open descriptor, and names are resolved against it with the *at calls. create, stat, rename,
 * remove and subfolder first pass their names through entry(). Files opened for use must be
 * regular, and their first info() reuses the look taken right after the open. posixStorage hands
 * out one static PosixStorage, whose folder() opens a path or, when asked, makes it and any
 * missing parents through subfolder. Reads and writes loop over short and interrupted transfers.
 * Errors become IoError naming the path the user knows.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "ifo/disc_source.h"
#include "ifo/io_error.h"
#include "txn/storage.h"

namespace txn {

namespace {

// What statx says of `name` in `folder` (of `folder` itself for an empty name), with the
// birth time where the file system keeps one; 0, or the errno. Not an exception: every scan
// asks after a journal that is almost never there, and a static binary's first throw sorts
// the whole program's unwind tables.
int infoOf(int folder, const std::string& name, int flags, FileInfo& file) {
    // AT_SYMLINK_NOFOLLOW makes a symlink describe itself, not its target. STATX_BTIME asks for
    // the birth time where the file system keeps one.
    struct statx info {};
    if (::statx(folder, name.c_str(), flags | AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT,
                STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return errno;
    }
    // The device number packs the major number into the high 32 bits and the minor into the low
    // 32.
    file.identity.device = (std::uint64_t{info.stx_dev_major} << 32) | info.stx_dev_minor;
    file.identity.inode = info.stx_ino;
    file.identity.size = info.stx_size;
    // Nanoseconds since the epoch: 5 s and 7 ns give 5000000007.
    file.identity.modifiedNs =
        static_cast<std::int64_t>(info.stx_mtime.tv_sec) * 1000000000 + info.stx_mtime.tv_nsec;
    // bornNs is set only when the file system reported a birth time. Otherwise it keeps its
    // default.
    if (info.stx_mask & STATX_BTIME) {
        file.identity.bornNs =
            static_cast<std::int64_t>(info.stx_btime.tv_sec) * 1000000000 + info.stx_btime.tv_nsec;
    }
    file.size = info.stx_size;
    file.links = info.stx_nlink;
    file.regular = S_ISREG(info.stx_mode);
    return 0;
}

// The throwing form, for callers that need the information to go on.
FileInfo infoOf(int folder, const std::string& name, int flags, const std::string& shown) {
    FileInfo file;
    if (const int error = infoOf(folder, name, flags, file)) {
        throw ifo::IoError::fromErrno(error, shown);
    }
    return file;
}

class PosixFile : public StoredFile {
  public:
    PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFile() override {
        if (fd_ >= 0) ::close(fd_);
    }

    // The first question after the open is answered by the open's own look at the file.
    FileInfo info() override {
        // The cached look is handed out once and then cleared, so later calls see the file as it
        // is then.
        if (opened_) return *std::exchange(opened_, std::nullopt);
        // An empty name with AT_EMPTY_PATH describes the descriptor itself.
        return infoOf(fd_, "", AT_EMPTY_PATH, path_);
    }
    void rememberOpened(const FileInfo& info) { opened_ = info; }

    void read(std::uint64_t position, std::uint8_t* bytes, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            // pread reads at an explicit position and leaves the descriptor's offset alone.
            // Getting zero bytes means the file ended before `count` bytes were read.
            const ssize_t got =
                ::pread(fd_, bytes + done, count - done, static_cast<off_t>(position + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) throw ifo::IoError::fromErrno(errno, path_);
            if (got == 0) throw ifo::IoError(ifo::RuntimeError::kReadBeyondEnd, path_);
            done += static_cast<std::size_t>(got);
        }
    }

    void write(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            // pwrite writes at an explicit position. A write of zero bytes is reported as a full
            // disk.
            const ssize_t put =
                ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(position + done));
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) throw ifo::IoError::fromErrno(errno, path_);
            if (put == 0) throw ifo::IoError(ifo::RuntimeError::kDiskFull, path_);
            done += static_cast<std::size_t>(put);
        }
    }

    void resize(std::uint64_t length) override {
        // ftruncate is retried while interrupted. It either cuts the file or extends it with zeros
        // to `length`.
        while (::ftruncate(fd_, static_cast<off_t>(length)) != 0) {
            if (errno != EINTR) throw ifo::IoError::fromErrno(errno, path_);
        }
    }

    void append(const ifo::Bytes& bytes) override {
        std::size_t done = 0;
        while (done < bytes.size()) {
            // This writes at the descriptor's current offset, which each write moves on. It does
            // not write at a given position.
            const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
            if (put < 0 && errno == EINTR) continue;
            if (put < 0) throw ifo::IoError::fromErrno(errno, path_);
            if (put == 0) throw ifo::IoError(ifo::RuntimeError::kDiskFull, path_);
            done += static_cast<std::size_t>(put);
        }
    }

    void flush() override {
        if (::fsync(fd_) != 0) throw ifo::IoError::fromErrno(errno, path_);
    }

    bool tryLock() override {
        // A zeroed flock with SEEK_SET locks the whole file. F_OFD_SETLK ties the lock to this
        // open file description and does not wait. EAGAIN or EACCES means another holder has it.
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (::fcntl(fd_, F_OFD_SETLK, &lock) == 0) return true;
        if (errno == EAGAIN || errno == EACCES) return false;
        throw ifo::IoError::fromErrno(errno, path_);
    }

    void close() override {
        // fd_ is cleared before the close, so the destructor never closes it a second time, even
        // when close fails.
        const int fd = std::exchange(fd_, -1);
        if (fd >= 0 && ::close(fd) != 0) throw ifo::IoError::fromErrno(errno, path_);
    }

    const std::string& path() const override { return path_; }

  private:
    int fd_;
    std::string path_;
    std::optional<FileInfo> opened_;
};

class PosixFolder : public Folder {
  public:
    // Every name is an entry of this folder: "../x" or "/etc/x" would leave it.
    const std::string& entry(const std::string& name) const {
        // A name that is not a plain entry is refused as EINVAL, naming the path it would have
        // had.
        if (!isEntryName(name)) throw ifo::IoError::fromErrno(EINVAL, path(name));
        return name;
    }

    PosixFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    ~PosixFolder() override { ::close(fd_); }

    std::unique_ptr<StoredFile> open(const std::string& name) override {
        // O_NOFOLLOW makes a symlink under this name fail the read-write open.
        return openAs(name, O_RDWR | O_NOFOLLOW);
    }
    std::unique_ptr<StoredFile> openToRead(const std::string& name) override {
        return openAs(name, O_RDONLY);
    }

    std::unique_ptr<StoredFile> create(const std::string& name) override {
        // O_EXCL fails when the name already exists. The file is made with mode 0644, less the
        // umask.
        const int fd = ::openat(fd_, entry(name).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) throw ifo::IoError::fromErrno(errno, path(name));
        return std::make_unique<PosixFile>(fd, path(name));
    }

    std::optional<FileInfo> stat(const std::string& name) override {
        FileInfo file;
        const int error = infoOf(fd_, entry(name), 0, file);
        // A missing entry gives nothing. Any other failure throws.
        if (error == ENOENT) return std::nullopt;
        if (error != 0) throw ifo::IoError::fromErrno(error, path(name));
        return file;
    }

    std::vector<std::string> list() override {
        // Read from the folder's own descriptor, from its start: no second descriptor, and
        // none of the directory stream's state.
        if (::lseek(fd_, 0, SEEK_SET) != 0) throw ifo::IoError::fromErrno(errno, path_);
        std::vector<std::string> names;
        // The buffer is aligned so its bytes can be read as dirent64 records.
        alignas(dirent64) char buffer[4096];
        for (;;) {
            const ssize_t got = ::getdents64(fd_, buffer, sizeof buffer);
            if (got < 0) throw ifo::IoError::fromErrno(errno, path_);
            if (got == 0) return names;
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                const std::string_view name = entry->d_name;
                if (name != "." && name != "..") names.emplace_back(name);
                // d_reclen steps to the next record within what getdents64 returned.
                at += entry->d_reclen;
            }
        }
    }

    void rename(const std::string& from, const std::string& to) override {
        // Both names stay in this folder. An error names the destination.
        if (::renameat(fd_, entry(from).c_str(), fd_, entry(to).c_str()) != 0)
            throw ifo::IoError::fromErrno(errno, path(to));
    }

    bool remove(const std::string& name) override {
        // True when this call removed the entry, false when it was already gone.
        if (::unlinkat(fd_, entry(name).c_str(), 0) == 0) return true;
        if (errno == ENOENT) return false;
        throw ifo::IoError::fromErrno(errno, path(name));
    }

    void flush() override {
        if (::fsync(fd_) != 0) throw ifo::IoError::fromErrno(errno, path_);
    }

    std::unique_ptr<Folder> subfolder(const std::string& name) override {
        bool made = false;
        // An existing folder is reused. `made` records whether this call created it.
        if (::mkdirat(fd_, entry(name).c_str(), 0700) == 0) {
            made = true;
        } else if (errno != EEXIST) {
            throw ifo::IoError::fromErrno(errno, path(name));
        }
        // O_NOFOLLOW makes a symlink in the folder's place fail the open.
        const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) throw ifo::IoError::fromErrno(errno, path(name));
        auto folder = std::make_unique<PosixFolder>(fd, path(name));
        // A folder made now must outlive a power cut, with what is put in it later.
        if (made) flush();
        return folder;
    }

    std::string path(const std::string& name) const override {
        // An empty name stands for the folder itself.
        return name.empty() ? path_ : ifo::joinPath(path_, name);
    }

  private:
    std::unique_ptr<StoredFile> openAs(const std::string& name, int mode) {
        // O_NONBLOCK: a FIFO under a disc file's name must not block the open.
        const int fd = ::openat(fd_, name.c_str(), mode | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) throw ifo::IoError::fromErrno(errno, path(name));
        auto file = std::make_unique<PosixFile>(fd, path(name));
        // The file is looked at right after the open and refused as kAccessDenied unless regular.
        // The unique_ptr closes the descriptor when this throws.
        const FileInfo info = file->info();
        if (!info.regular) throw ifo::IoError(ifo::RuntimeError::kAccessDenied, path(name));
        file->rememberOpened(info);
        return file;
    }

    int fd_;
    std::string path_;
};

class PosixStorage : public Storage {
  public:
    std::unique_ptr<Folder> folder(const std::string& path, bool make) override {
        try {
            return openFolder(path);
        } catch (const ifo::IoError& e) {
            // Only a missing folder with `make` set goes on to be created. Every other error is
            // rethrown.
            if (!make || e.code() != std::errc::no_such_file_or_directory) throw;
        }
        // The missing folder is made in its parent, made first when missing too.
        const std::size_t slash = path.find_last_of('/');
        // A path without a slash is made in the current folder.
        if (slash == std::string::npos) return folder(".", false)->subfolder(path);
        // "/a" has parent "/". "x/y/z" has parent "x/y", which is opened or made first, one level
        // at a time.
        const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
        return folder(parent, true)->subfolder(path.substr(slash + 1));
    }

  private:
    static std::unique_ptr<Folder> openFolder(const std::string& path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) throw ifo::IoError::fromErrno(errno, path);
        return std::make_unique<PosixFolder>(fd, path);
    }
};

}  // namespace

Storage& posixStorage() {
    // A function-local static, built on the first call and shared by every caller.
    static PosixStorage storage;
    return storage;
}

}  // namespace txn
