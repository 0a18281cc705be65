#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "txn/journal.h"
#include "txn/write_session.h"

namespace txn {

// Followed by the cause.
inline const std::string kUndoNotKept =
    "Запись выполнена, но сведения для её отмены сохранить не удалось: ";

// What one completed write changed, kept in the user's state folder so that it can be
// undone: the files as the write left them, and every patch's bytes before and after.
struct UndoRecord {
    struct File {
        std::string name;
        ifo::FileIdentity identity;
        std::uint64_t contentHash = 0;  // of the whole file after the write
        std::uint64_t beforeHash = 0;   // and before it
    };
    struct Change {
        std::uint32_t file;
        std::uint64_t position;
        ifo::Bytes before;
        ifo::Bytes after;
    };
    std::string folder;  // the disc's folder or image, as an absolute path without links
    std::vector<File> files;
    std::vector<Change> changes;
};

UndoRecord undoRecordOf(const ifo::DiscSource& source, WriteSession& session,
                        const std::vector<Patch>& patches,
                        const std::vector<Journal::Patch>& replaced);

// The undo records, per disc, the last kKept of each.
class UndoStore {
  public:
    static constexpr int kKept = 50;

    // $XDG_STATE_HOME/trovik, by default ~/.local/state/trovik.
    static std::string defaultRoot();
    explicit UndoStore(std::string root = defaultRoot()) : root_(std::move(root)) {}

    void save(const UndoRecord& record) const;
    // The newest record of `folder`, and the file it is kept in.
    std::optional<std::pair<std::string, UndoRecord>> last(const std::string& folder) const;
    void remove(const std::string& recordPath) const;

    // The key of a disc: its path made absolute, without links.
    static std::string canonicalFolder(const std::string& path);

  private:
    std::string folderOf(const std::string& folder) const;
    std::string root_;
};

}  // namespace txn
