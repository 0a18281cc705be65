/*
 * Keeps each completed write's undo record as one file in a single folder under the state root.
 * Each file is named by a hash of the disc key, a running number and the write's id, so a disc's
 * records sort oldest to newest by name. save encodes a record, makes it durable under a temporary
 * name it holds locked, renames it into place, flushes the folder, then prunes that disc's records
 * beyond kKept. last, dropWrite and remove find records by name, and last and dropWrite trust a
 * record only once it decodes whole. The folder is opened once per store, and that first opening
 * clears leftover temporaries that no save holds.
 */
#include "txn/undo_store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ifo/io_error.h"
#include "txn/record_codec.h"

namespace txn {

namespace {

const std::string kMagic = "TROVIK-UNDO-5\n";
// Records of the version before length changes: the same, without resizes.
const std::string kMagicWithoutResizes = "TROVIK-UNDO-4\n";
// Records of the version before write ids; they are read, with no id.
const std::string kMagicWithoutId = "TROVIK-UNDO-3\n";
const std::string kSuffix = ".undo";
const std::string kTemporary = ".new";

// Field order must match decode's exactly: disc, id, file count, each member with its hash flag
// and two hashes, then changes and resizes.
ifo::Bytes encode(const UndoRecord& record) {
    RecordWriter out(kMagic);
    out.text(record.disc);
    putId(out, record.id);
    out.u32(static_cast<std::uint32_t>(record.files.size()));
    for (const UndoRecord::File& file : record.files) {
        putMember(out, file.member);
        out.u8(file.hashed ? 1 : 0);
        out.u64(file.afterHash);
        out.u64(file.beforeHash);
    }
    putChanges(out, record.changes);
    putResizes(out, record.resizes);
    return out.finish();
}

std::optional<UndoRecord> decode(const ifo::Bytes& bytes) {
    // Picks the newest format whose magic the reader accepts whole. Version 5 has an id and
    // resizes, version 4 has an id only, and version 3 has neither, leaving the record's id at its
    // default.
    const bool withResizes = RecordReader(bytes, kMagic).complete();
    const bool withId = withResizes || RecordReader(bytes, kMagicWithoutResizes).complete();
    RecordReader in(bytes, withResizes ? kMagic : withId ? kMagicWithoutResizes : kMagicWithoutId);
    UndoRecord record;
    record.disc = in.text();
    if (withId) record.id = takeId(in);
    const std::uint32_t files = in.u32();
    // Stops once the reader is no longer complete, so a damaged file count cannot loop over bytes
    // that are not there.
    for (std::uint32_t i = 0; i < files && in.complete(); ++i) {
        UndoRecord::File file;
        file.member = takeMember(in);
        file.hashed = in.u8() != 0;
        file.afterHash = in.u64();
        file.beforeHash = in.u64();
        record.files.push_back(std::move(file));
    }
    std::vector<Member> members;
    for (const UndoRecord::File& file : record.files) members.push_back(file.member);
    // Changes and resizes are taken against the members just decoded. A record that fails either,
    // or has bytes left after its last field, yields nothing rather than a partial record.
    if (!takeChanges(in, members, record.changes)) return std::nullopt;
    if (withResizes && !takeResizes(in, members, record.changes, record.resizes))
        return std::nullopt;
    if (!in.atEnd()) return std::nullopt;
    return record;
}

std::string hex(std::uint64_t value) {
    char text[17];
    // Always 16 zero-padded lowercase digits, so 255 gives 00000000000000ff; the buffer of 17
    // holds them and the terminator.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string prefixOf(const std::string& disc) {
    // Names of one disc all begin with this hash and a dash, followed by the running number, so a
    // name's number starts right after the prefix.
    return hex(fnv1a(reinterpret_cast<const std::uint8_t*>(disc.data()), disc.size())) + "-";
}

}  // namespace

std::string UndoStore::defaultRoot() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // The variable is used only when it holds an absolute path; an empty or relative value falls
    // back to the home folder.
    if (state && *state == '/') return std::string(state) + "/trovik";
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state/trovik";
}

std::string UndoStore::canonicalDisc(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(fs::absolute(path), error);
    // When the path cannot be resolved, the key is the path exactly as given, so the same disc
    // reached two ways may get two keys.
    return error ? path : canonical.string();
}

UndoStore::UndoStore(Storage& storage, std::string root)
    : storage_(storage), root_(std::move(root) + "/undo") {}

Folder* UndoStore::folder(bool make) {
    // The folder is cached after the first successful open, so the leftover clearing below runs
    // once per store.
    if (folder_) return folder_.get();
    try {
        folder_ = storage_.folder(root_, make);
    } catch (const ifo::IoError& e) {
        // A missing folder is no error when only reading: there are simply no records yet. Any
        // other failure, or any failure while making it, propagates.
        if (make || e.code() != std::errc::no_such_file_or_directory) throw;
        return nullptr;
    }
    bool cleared = false;
    for (const std::string& name : folder_->list()) {
        if (!endsWith(name, kTemporary)) continue;
        try {
            const std::unique_ptr<StoredFile> leftover = folder_->open(name);
            // save holds its temporary locked until the rename, so a temporary whose lock can be
            // taken belongs to a save that was cut off and is removed.
            if (leftover->tryLock()) cleared |= folder_->remove(name);
        } catch (const ifo::IoError&) {
            // Gone already, or not ours to judge: a later open looks again.
        }
    }
    // The folder is flushed only when a removal happened, making the removals durable.
    if (cleared) folder_->flush();
    return folder_.get();
}

std::vector<std::string> UndoStore::recordsOf(const std::string& disc) {
    std::vector<std::string> names;
    Folder* records = folder(false);
    if (!records) return names;
    const std::string prefix = prefixOf(disc);
    for (const std::string& name : records->list()) {
        if (name.rfind(prefix, 0) == 0 && endsWith(name, kSuffix)) names.push_back(name);
    }
    // The number is zero-padded to 12 digits, so for one prefix the name order is numeric order
    // and the last name is the newest.
    std::sort(names.begin(), names.end());
    return names;
}

std::string UndoStore::nextName(const std::string& disc, const WriteId& id) {
    const std::vector<std::string> kept = recordsOf(disc);
    std::uint64_t next = 1;
    if (!kept.empty()) {
        const std::string& newest = kept.back();
        // strtoull reads the digits after the prefix and stops at the next dash. For example, a
        // newest name with number 000000000041 gives 42, and a disc with no records starts at 1.
        next = std::strtoull(newest.c_str() + prefixOf(disc).size(), nullptr, 10) + 1;
    }
    char number[24];
    std::snprintf(number, sizeof number, "%012llu", static_cast<unsigned long long>(next));
    return prefixOf(disc) + number + "-" + id.hex() + kSuffix;
}

void UndoStore::save(const std::string& name, const UndoRecord& record) {
    Folder& records = *folder(true);
    const std::string temporary = name + kTemporary;
    const std::unique_ptr<StoredFile> file = records.create(temporary);
    try {
        // The lock keeps another store's leftover clearing from removing this temporary while it
        // is still being written.
        file->tryLock();
        file->append(encode(record));
        file->flush();
        records.rename(temporary, name);
        records.flush();
    } catch (...) {
        records.remove(temporary);
        throw;
    }
    file->close();
    const std::vector<std::string> kept = recordsOf(record.disc);
    bool dropped = false;
    // Drops the oldest beyond kKept: with 53 records, indices 0, 1 and 2 are removed and the
    // newest 50 stay.
    for (std::size_t i = 0; i + kKept < kept.size(); ++i) dropped |= records.remove(kept[i]);
    if (dropped) records.flush();
}

std::optional<std::pair<std::string, UndoRecord>> UndoStore::last(const std::string& disc) {
    const std::vector<std::string> kept = recordsOf(disc);
    for (auto name = kept.rbegin(); name != kept.rend(); ++name) {
        std::optional<UndoRecord> record = decode(readWhole(*folder(false), *name));
        // Two discs whose keys hash alike share a prefix, so a record counts only when its own
        // disc field matches; undecodable records are skipped for older ones.
        if (record && record->disc == disc) return std::make_pair(*name, std::move(*record));
    }
    return std::nullopt;
}

bool UndoStore::dropWrite(const WriteId& id) {
    Folder* records = folder(false);
    if (!records) return false;
    const std::string ending = "-" + id.hex() + kSuffix;
    for (const std::string& name : records->list()) {
        // The name's ending only narrows the search; the record is removed only when its decoded
        // id is the same write's, and only the first such record is removed.
        if (!endsWith(name, ending)) continue;
        const std::optional<UndoRecord> record = decode(readWhole(*records, name));
        if (record && record->id == id) return remove(name);
    }
    return false;
}

bool UndoStore::remove(const std::string& name) {
    Folder* records = folder(false);
    // The folder is flushed only after a removal that took place, and the result is false when the
    // folder or the name is absent.
    if (!records || !records->remove(name)) return false;
    records->flush();
    return true;
}

}  // namespace txn
