#pragma once

#include <map>
#include <memory>
#include <string>

#include "txn/storage.h"

namespace editing {

// The storage a scan reads the disc through: each folder is opened once, and the listing, the
// look for an interrupted write's journal and the reading of the files all go through that one
// descriptor, of the same folder even if its path is given to another meanwhile. Folders made
// on the way (the undo store's) are the underlying storage's own.
class HeldFolders : public txn::Storage {
  public:
    explicit HeldFolders(txn::Storage& storage) : storage_(storage) {}
    std::unique_ptr<txn::Folder> folder(const std::string& path, bool make = false) override;

  private:
    txn::Storage& storage_;
    std::map<std::string, std::unique_ptr<txn::Folder>> held_;
};

}  // namespace editing
