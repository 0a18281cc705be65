#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ifo/bytes.h"
#include "ifo/disc_source.h"
#include "txn/storage.h"

namespace editing {

// The folder or image at `path` as `storage` holds it: a folder's entries, each file with its
// size, listed through the storage; an image's files as its own file systems locate them.
// Throws IoError naming the path.
ifo::DiscSource openDisc(txn::Storage& storage, const std::string& path);

// True when the entry `name` of a folder disc is a folder (followed through a link, as a
// reader would).
bool isSubfolder(txn::Storage& storage, const ifo::DiscSource& source, const std::string& name);

// The disc's file `name` (its extent, in an image), opened through `storage` for reading only,
// so that a disc on read-only media is read like any other. Every read must lie inside it;
// failures throw IoError naming the disc's file.
class DiscFile {
  public:
    DiscFile(txn::Storage& storage, const ifo::DiscSource& source, const std::string& name);
    // The same, for a folder disc whose folder is open already.
    DiscFile(txn::Folder& folder, const ifo::DiscSource& source, const std::string& name);

    ifo::Bytes read(std::uint64_t position, std::size_t count) const;
    std::uint64_t size() const { return length_; }
    void close();
    // The file as messages name it: inside the image, for an image.
    const std::string& path() const { return shown_; }

  private:
    void open(txn::Folder& folder, const ifo::DiscSource& source,
              const ifo::DiscSource::Entry& entry);

    std::shared_ptr<txn::StoredFile> file_;
    std::string shown_;
    std::uint64_t offset_ = 0;
    std::uint64_t length_ = 0;
};

// Reads the disc's files whole, one after another, as DiscFile reads them; a folder disc's
// folder is opened once for them all.
class DiscReader {
  public:
    DiscReader(txn::Storage& storage, const ifo::DiscSource& source)
        : storage_(storage), source_(source) {}
    ifo::Bytes readWhole(const std::string& name);

  private:
    txn::Storage& storage_;
    const ifo::DiscSource& source_;
    std::unique_ptr<txn::Folder> folder_;
};

}  // namespace editing
