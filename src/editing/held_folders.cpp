/*
 * Caches one open folder per path, so that a scan's listing, journal check and reads all share one
 * descriptor. folder hands out a LentFolder that forwards every call to the cached folder without
 * owning it, so destroying the lent object leaves the cached one open as long as HeldFolders
 * lives. Requests to make a folder bypass the cache entirely.
 */
#include "editing/held_folders.h"

namespace editing {

namespace {

// A held folder, lent out: every call goes to it, and it stays open when this one goes.
class LentFolder : public txn::Folder {
  public:
    explicit LentFolder(txn::Folder& folder) : folder_(folder) {}
    std::unique_ptr<txn::StoredFile> open(const std::string& name) override {
        return folder_.open(name);
    }
    std::unique_ptr<txn::StoredFile> openToRead(const std::string& name) override {
        return folder_.openToRead(name);
    }
    std::unique_ptr<txn::StoredFile> create(const std::string& name) override {
        return folder_.create(name);
    }
    std::optional<txn::FileInfo> stat(const std::string& name) override {
        return folder_.stat(name);
    }
    std::vector<std::string> list() override { return folder_.list(); }
    void rename(const std::string& from, const std::string& to) override {
        folder_.rename(from, to);
    }
    bool remove(const std::string& name) override { return folder_.remove(name); }
    void flush() override { folder_.flush(); }
    std::unique_ptr<txn::Folder> subfolder(const std::string& name) override {
        return folder_.subfolder(name);
    }
    std::string path(const std::string& name) const override { return folder_.path(name); }

  private:
    // This is a reference to the held folder, which stays owned by HeldFolders::held_.
    txn::Folder& folder_;
};

}  // namespace

std::unique_ptr<txn::Folder> HeldFolders::folder(const std::string& path, bool make) {
    // A made folder is neither looked up nor held.
    if (make) return storage_.folder(path, true);
    // operator[] inserts an empty slot for a new path, which is filled below.
    std::unique_ptr<txn::Folder>& held = held_[path];
    if (!held) {
        try {
            held = storage_.folder(path);
        } catch (...) {
            // The empty slot is removed on failure, so a later call tries opening again instead of
            // lending a null folder.
            held_.erase(path);
            throw;
        }
    }
    // The lent wrapper refers to the held folder, so it must not outlive this HeldFolders.
    return std::make_unique<LentFolder>(*held);
}

}  // namespace editing
