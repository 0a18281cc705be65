#pragma once

#include <string>

namespace fixtures {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Makes a file immutable (chattr +i) for as long as the guard lives, so that even root may
// not open it for writing. `available()` is false where the file system has no such flag.
class ImmutableFile {
  public:
    explicit ImmutableFile(std::string path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool available() const { return set_; }

  private:
    std::string path_;
    bool set_ = false;
};

}  // namespace fixtures
