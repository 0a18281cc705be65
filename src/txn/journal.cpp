#include "txn/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ifo/io_error.h"
#include "txn/durable_file.h"
#include "txn/record_codec.h"

namespace txn {

namespace {

const std::string kMagic = "TROVIK-JOURNAL-1\n";

}  // namespace

std::optional<ifo::Bytes> readJournalFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    if (fd < 0) throw ifo::IoError::fromErrno(errno, path);
    ifo::Bytes bytes;
    std::uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            throw ifo::IoError::fromErrno(error, path);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    return bytes;
}

ifo::Bytes encodeJournal(const Journal& journal) {
    RecordWriter out(kMagic);
    out.u32(static_cast<std::uint32_t>(journal.files.size()));
    for (const Journal::File& file : journal.files) {
        out.text(file.name);
        out.whichFile(file.identity);
    }
    out.u32(static_cast<std::uint32_t>(journal.patches.size()));
    for (const Journal::Patch& patch : journal.patches) {
        out.u32(patch.file);
        out.u64(patch.position);
        out.block(patch.replaced);
    }
    return out.finish();
}

std::optional<Journal> decodeJournal(const ifo::Bytes& bytes) {
    RecordReader in(bytes, kMagic);
    Journal journal;
    const std::uint32_t files = in.u32();
    for (std::uint32_t i = 0; i < files && in.complete(); ++i) {
        Journal::File file;
        file.name = in.text();
        file.identity = in.whichFile();
        journal.files.push_back(std::move(file));
    }
    const std::uint32_t patches = in.u32();
    for (std::uint32_t i = 0; i < patches && in.complete(); ++i) {
        Journal::Patch patch;
        patch.file = in.u32();
        patch.position = in.u64();
        patch.replaced = in.block();
        if (patch.file >= journal.files.size()) return std::nullopt;
        journal.patches.push_back(std::move(patch));
    }
    if (!in.atEnd()) return std::nullopt;
    return journal;
}

void writeJournal(const std::string& path, const Journal& journal) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) throw ifo::IoError::fromErrno(errno, path);
    try {
        writeAll(fd, encodeJournal(journal), path);
        if (::fsync(fd) != 0) throw ifo::IoError::fromErrno(errno, path);
    } catch (...) {
        ::close(fd);
        ::unlink(path.c_str());
        throw;
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        throw ifo::IoError::fromErrno(error, path);
    }
    // A journal left behind by a write that did not happen would put its bytes back over
    // whatever changes the files later, at the next scan.
    try {
        syncFolderOf(path);
    } catch (const ifo::IoError&) {
        ::unlink(path.c_str());
        throw;
    }
}

void removeJournal(const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) throw ifo::IoError::fromErrno(errno, path);
    // The journal is gone, and with it the means to undo the write half-way: failing now
    // would put the bytes back unguarded. Should the removal not reach the disk, a power cut
    // brings the journal back and the next scan puts back the files as they were: whole
    // either way, so a failing flush of the folder is no failure of the write.
    try {
        syncFolderOf(path);
    } catch (const ifo::IoError&) {
    }
}

}  // namespace txn
