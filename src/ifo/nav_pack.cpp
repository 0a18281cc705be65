#include "ifo/nav_pack.h"

#include <algorithm>

#include "ifo/error.h"
#include "ifo/layout.h"

namespace ifo {

namespace {

bool startCodeAt(const CheckedBytes& pack, std::uint64_t at, std::uint8_t code) {
    return pack.u16(at) == 0 && pack.u8(at + 2) == 1 && pack.u8(at + 3) == code;
}

// Where the PCI packet begins: after the pack header and the system header.
std::uint64_t pciPacket(const CheckedBytes& pack) {
    if (!startCodeAt(pack, 0, kPackStartCode)) throw Error(kNotANavigationPack, pack.file());
    std::uint64_t at = kPackHeaderSize + (pack.u8(kPackHeaderSize - 1) & kPackStuffingMask);
    if (startCodeAt(pack, at, kSystemHeaderCode)) at += kPesHeaderSize + pack.u16(at + 4);
    if (!startCodeAt(pack, at, kPrivateStream2Code) ||
        pack.u8(at + kPesHeaderSize) != kPciSubstream) {
        throw Error(kNotANavigationPack, pack.file());
    }
    // The whole packet must lie in the sector.
    pack.checkInside(at, kPesHeaderSize + pack.u16(at + 4));
    return at;
}

// Where PCI's own bytes begin, after its packet's header and substream byte.
std::uint64_t pciStart(const CheckedBytes& pack) {
    const std::uint64_t start = pciPacket(pack) + kPesHeaderSize + 1;
    pack.checkInside(start, kPciButtons + kButtonEntries * kButtonEntrySize);
    return start;
}

}  // namespace

std::vector<std::uint64_t> buttonCommands(const CheckedBytes& pack) {
    const std::uint64_t pci = pciStart(pack);
    std::vector<std::uint64_t> commands;
    if ((pack.u16(pci + kPciHighlightStatus) & kHighlightStatusMask) == 0) return commands;
    // One, two or three groups share the 36 entries equally; a group holds `buttons` of them.
    int groups = (pack.u8(pci + kPciButtonGroups) >> kButtonGroupsShift) & kButtonGroupsMask;
    if (groups == 0) groups = 1;
    const int perGroup = kButtonEntries / groups;
    const int buttons = std::min<int>(pack.u8(pci + kPciButtonCount), perGroup);
    for (int g = 0; g < groups; ++g) {
        for (int b = 0; b < buttons; ++b) {
            commands.push_back(pci + kPciButtons +
                               static_cast<std::uint64_t>(g * perGroup + b) * kButtonEntrySize +
                               kButtonCommand);
        }
    }
    return commands;
}

std::uint64_t dsiStart(const CheckedBytes& pack) {
    const std::uint64_t pci = pciPacket(pack);
    const std::uint64_t at = pci + kPesHeaderSize + pack.u16(pci + 4);
    if (!startCodeAt(pack, at, kPrivateStream2Code) ||
        pack.u8(at + kPesHeaderSize) != kDsiSubstream) {
        throw Error(kNotANavigationPack, pack.file());
    }
    const std::uint64_t start = at + kPesHeaderSize + 1;
    pack.checkInside(start, kDsiSize);
    return start;
}

}  // namespace ifo
