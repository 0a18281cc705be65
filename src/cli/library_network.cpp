#include "cli/library_network.h"

#include <sys/vfs.h>

#include <array>
#include <utility>

namespace cli {

namespace {

// The magic numbers of linux/magic.h and of the file systems' own sources.
constexpr std::array<std::pair<unsigned long, const char*>, 9> kNetworkTypes = {{
    {0x6969, "NFS"},
    {0x517B, "SMB"},
    {0xFF534D42, "CIFS"},
    {0xFE534D42, "SMB2"},
    {0x564C, "NCP"},
    {0x5346414F, "AFS"},
    {0x73757245, "Coda"},
    {0x00C36400, "Ceph"},
    {0x01021997, "9P"},
}};

}  // namespace

std::optional<std::string> networkFileSystemName(long type) {
    // f_type is a signed word: CIFS's magic number comes back negative on 32-bit words.
    const unsigned long magic = static_cast<unsigned long>(type) & 0xFFFFFFFFul;
    for (const auto& [number, name] : kNetworkTypes) {
        if (magic == number) return name;
    }
    return std::nullopt;
}

std::optional<std::string> networkFileSystemOf(const std::string& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return std::nullopt;
    return networkFileSystemName(static_cast<long>(info.f_type));
}

}  // namespace cli
