#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fixtures {

// An ext4 file system in an image file, attached to a loop device and mounted at `mount()`
// for as long as the guard lives. `usable()` is false without root, losetup or mkfs.ext4.
class LoopDisk {
  public:
    LoopDisk();
    ~LoopDisk();
    LoopDisk(const LoopDisk&) = delete;
    LoopDisk& operator=(const LoopDisk&) = delete;

    bool usable() const { return usable_; }
    const std::string& mount() const { return mount_; }

    // Unmounts, attaches the image to a new loop device while the old one still holds its
    // number, lets the old one go, and mounts from the new one: a USB disk re-plugged. False
    // when any step failed.
    bool remountElsewhere();

  private:
    bool attach();

    TempFolder work_;
    std::string image_ = work_.file("disk.img");
    std::string mount_ = work_.file("mnt");
    std::vector<std::string> devices_;
    bool usable_ = false;
};

}  // namespace fixtures
