#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "txn/journal.h"
#include "txn/storage.h"

namespace txn {

// What one completed write changed, kept in the user's state folder so that it can be undone:
// its members, a hash of each as the write found and left it, and every change.
struct UndoRecord {
    struct File {
        Member member;
        bool hashed = false;           // the hashes cover the whole member (small files only)
        std::uint64_t afterHash = 0;   // of the member after the write
        std::uint64_t beforeHash = 0;  // and before it
    };
    std::string disc;         // the disc's folder or image, as an absolute path without links
    WriteId id;               // the write's, as its journal has it
    std::vector<File> files;  // each member as the write found it
    std::vector<Change> changes;
    std::vector<Resize> resizes;
};

// The undo records, the last kKept of each disc, in one folder; each record is made durable
// under a temporary name, then renamed into place and its folder flushed.
class UndoStore {
  public:
    static constexpr int kKept = 50;

    // $XDG_STATE_HOME/trovik, by default ~/.local/state/trovik.
    static std::string defaultRoot();
    explicit UndoStore(Storage& storage = posixStorage(), std::string root = defaultRoot());

    // The name the next record of `disc` is saved under, for the write `id`.
    std::string nextName(const std::string& disc, const WriteId& id);
    // Made durable under a temporary name that this store holds locked until the record is
    // in place, so that another write's clearing of leftovers leaves it alone.
    void save(const std::string& name, const UndoRecord& record);
    // The newest record of `disc`, and its name.
    std::optional<std::pair<std::string, UndoRecord>> last(const std::string& disc);
    // False when there was no such record.
    bool remove(const std::string& name);
    // Drops the record of the write `id`, found by its name and kept only when the record
    // itself says it is that write's. False when there is none.
    bool dropWrite(const WriteId& id);

    // The key of a disc: its path made absolute, without links.
    static std::string canonicalDisc(const std::string& path);

  private:
    // The records' folder, made when `make`; null when it is not there. Leftovers of a save
    // that was cut off, and that no running save holds, are cleared when it is first opened.
    Folder* folder(bool make);
    std::vector<std::string> recordsOf(const std::string& disc);

    Storage& storage_;
    std::string root_;
    std::unique_ptr<Folder> folder_;
};

}  // namespace txn
