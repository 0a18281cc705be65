/*
 * Drives truncate, mkfs.ext4, losetup, mount and umount through runCommand to give a test a small
 * ext4 disk. Each step's exit status decides whether the disk is usable, and every loop device
 * attached is kept in devices_ so the destructor can detach them all.
 */
#include "support/loop_disk.h"

#include <unistd.h>

#include <filesystem>

#include "support/run_command.h"

namespace fixtures {

namespace {

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

}  // namespace

LoopDisk::LoopDisk() {
    if (::geteuid() != 0) return;
    const CommandResult made =
        runCommand("truncate -s 64M " + image_ + " && mkfs.ext4 -q -F " + image_);
    if (made.status != 0) return;
    std::filesystem::create_directory(mount_);
    usable_ = attach() && runCommand("mount " + devices_.back() + " " + mount_).status == 0;
}

LoopDisk::~LoopDisk() {
    runCommand("umount " + mount_ + " 2>/dev/null");
    for (const std::string& device : devices_) runCommand("losetup -d " + device);
}

bool LoopDisk::remountElsewhere() {
    // The new device is attached while the old one is still held, so losetup -f must hand out
    // another number.
    if (runCommand("umount " + mount_).status != 0 || !attach()) return false;
    if (devices_[0] == devices_[1] || runCommand("losetup -d " + devices_[0]).status != 0)
        return false;
    devices_.erase(devices_.begin());
    return runCommand("mount " + devices_.back() + " " + mount_).status == 0;
}

bool LoopDisk::attach() {
    const CommandResult run = runCommand("losetup -f --show " + image_);
    if (run.status != 0) return false;
    // losetup --show prints the device name on its first line.
    devices_.push_back(firstLine(run.out));
    return true;
}

}  // namespace fixtures
