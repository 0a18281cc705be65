#pragma once

#include <string>

namespace fixtures {

// A read-only view of `folder` (a read-only bind mount) for as long as the guard lives, so
// that even root meets a read-only file system there. `available()` is false where this
// process may not mount.
class ReadOnlyMount {
  public:
    explicit ReadOnlyMount(const std::string& folder);
    ~ReadOnlyMount();
    ReadOnlyMount(const ReadOnlyMount&) = delete;
    ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;

    bool available() const { return mounted_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

}  // namespace fixtures
