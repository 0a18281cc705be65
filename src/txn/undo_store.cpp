#include "txn/undo_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ifo/io_error.h"
#include "txn/durable_file.h"
#include "txn/record_codec.h"

namespace txn {

namespace {

namespace fs = std::filesystem;

const std::string kMagic = "TROVIK-UNDO-2\n";

ifo::Bytes encode(const UndoRecord& record) {
    RecordWriter out(kMagic);
    out.text(record.folder);
    out.u32(static_cast<std::uint32_t>(record.files.size()));
    for (const UndoRecord::File& file : record.files) {
        out.text(file.name);
        out.whichFile(file.identity);
        out.u64(file.contentHash);
        out.u64(file.beforeHash);
    }
    out.u32(static_cast<std::uint32_t>(record.changes.size()));
    for (const UndoRecord::Change& change : record.changes) {
        out.u32(change.file);
        out.u64(change.position);
        out.block(change.before);
        out.block(change.after);
    }
    return out.finish();
}

std::optional<UndoRecord> decode(const ifo::Bytes& bytes) {
    RecordReader in(bytes, kMagic);
    UndoRecord record;
    record.folder = in.text();
    const std::uint32_t files = in.u32();
    for (std::uint32_t i = 0; i < files && in.complete(); ++i) {
        UndoRecord::File file;
        file.name = in.text();
        file.identity = in.whichFile();
        file.contentHash = in.u64();
        file.beforeHash = in.u64();
        record.files.push_back(std::move(file));
    }
    const std::uint32_t changes = in.u32();
    for (std::uint32_t i = 0; i < changes && in.complete(); ++i) {
        UndoRecord::Change change;
        change.file = in.u32();
        change.position = in.u64();
        change.before = in.block();
        change.after = in.block();
        if (change.file >= record.files.size()) return std::nullopt;
        record.changes.push_back(std::move(change));
    }
    if (!in.atEnd()) return std::nullopt;
    return record;
}

std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The record files of one disc, oldest first.
std::vector<fs::path> records(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".undo") found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

void writeDurably(const fs::path& path, const ifo::Bytes& bytes) {
    const fs::path temporary = path.string() + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw ifo::IoError::fromErrno(errno, temporary);
    try {
        writeAll(fd, bytes, path);
        if (::fsync(fd) != 0) throw ifo::IoError::fromErrno(errno, path);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw ifo::IoError::fromErrno(error, path);
    }
    // The record's name in its folder must outlive a crash as well as its bytes.
    syncFolderOf(path.string());
}

}  // namespace

UndoRecord undoRecordOf(const ifo::DiscSource& source, WriteSession& session,
                        const std::vector<Patch>& patches,
                        const std::vector<Journal::Patch>& replaced) {
    UndoRecord record;
    record.folder = UndoStore::canonicalFolder(source.path());
    std::vector<ifo::Bytes> before;
    for (std::size_t f = 0; f < session.count(); ++f) before.push_back(session.contents(f));
    for (std::size_t i = replaced.size(); i-- > 0;) {
        const Journal::Patch& patch = replaced[i];
        std::copy(patch.replaced.begin(), patch.replaced.end(),
                  before[patch.file].begin() + static_cast<long>(patch.position));
    }
    for (std::size_t f = 0; f < session.count(); ++f) {
        const ifo::Bytes& bytes = session.contents(f);
        record.files.push_back({session.name(f), session.file(f).identity(),
                                fnv1a(bytes.data(), bytes.size()),
                                fnv1a(before[f].data(), before[f].size())});
    }
    for (std::size_t i = 0; i < patches.size(); ++i) {
        record.changes.push_back({static_cast<std::uint32_t>(patches[i].file), patches[i].position,
                                  replaced[i].replaced, patches[i].bytes});
    }
    return record;
}

std::string UndoStore::defaultRoot() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/') return std::string(state) + "/trovik";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/trovik";
}

std::string UndoStore::canonicalFolder(const std::string& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    return error ? path : canonical.string();
}

std::string UndoStore::folderOf(const std::string& folder) const {
    return root_ + "/undo/" +
           hex(fnv1a(reinterpret_cast<const std::uint8_t*>(folder.data()), folder.size()));
}

void UndoStore::save(const UndoRecord& record) const {
    const fs::path folder = folderOf(record.folder);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) throw ifo::IoError::fromErrno(error.value(), folder);
    std::vector<fs::path> kept = records(folder);
    std::uint64_t next = 1;
    if (!kept.empty()) next = std::strtoull(kept.back().stem().c_str(), nullptr, 10) + 1;
    char name[32];
    std::snprintf(name, sizeof name, "%012llu.undo", static_cast<unsigned long long>(next));
    writeDurably(folder / name, encode(record));
    kept.push_back(folder / name);
    for (std::size_t i = 0; i + kKept < kept.size(); ++i) fs::remove(kept[i], error);
}

std::optional<std::pair<std::string, UndoRecord>> UndoStore::last(const std::string& folder) const {
    const std::vector<fs::path> kept = records(folderOf(folder));
    for (auto path = kept.rbegin(); path != kept.rend(); ++path) {
        std::ifstream in(*path, std::ios::binary);
        const ifo::Bytes bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        std::optional<UndoRecord> record = decode(bytes);
        if (record && record->folder == folder) return std::make_pair(path->string(), *record);
    }
    return std::nullopt;
}

void UndoStore::remove(const std::string& recordPath) const {
    std::error_code error;
    fs::remove(recordPath, error);
    if (error) throw ifo::IoError::fromErrno(error.value(), recordPath);
}

}  // namespace txn
