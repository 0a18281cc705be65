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

    ifo::Bytes read(std::uint64_t position, std::size_t count) const;
    std::uint64_t size() const { return length_; }
    void close();
    // The file as messages name it: inside the image, for an image.
    const std::string& path() const { return shown_; }

  private:
    std::shared_ptr<txn::StoredFile> file_;
    std::string shown_;
    std::uint64_t offset_ = 0;
    std::uint64_t length_ = 0;
};

// The whole of the disc's file `name`, read as DiscFile reads it.
ifo::Bytes readWhole(txn::Storage& storage, const ifo::DiscSource& source, const std::string& name);

}  // namespace editing
