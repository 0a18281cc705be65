#include "ifo/vm_command.h"

#include <optional>

namespace ifo {

namespace {

constexpr std::uint8_t kSystemRegister = 0x80;
constexpr std::uint8_t kSystemRegisterNumber = 0x1F;
constexpr int kAudioRegister = 1;
constexpr int kSubpictureRegister = 2;
constexpr int kSetStreams = 1;  // the system-set operation SetSTN
constexpr int kEqual = 2;       // compare operations: 2 ==, 3 !=, others ordered or bitwise
constexpr int kNotEqual = 3;
constexpr std::uint8_t kSelectFlag = 0x80;  // SetSTN: this stream is set
constexpr std::uint8_t kAudioValue = 0x7F;
constexpr std::uint8_t kSubpictureNumber = 0x3F;  // below the display flag (0x40)

// A register operand's byte, or an immediate 16-bit operand's first byte.
struct Operand {
    int at;
    bool immediate;
};

// Where a command's comparison takes its two operands, as the machine's decoder reads them
// for each command type; none when the command compares nothing.
struct Comparison {
    int operation;
    std::optional<Operand> left;  // none: a general register named by a nibble
    Operand right;
};

// The register of an 8-bit register operand: the system register's number, or -1 for a
// general register.
int systemRegister(std::uint8_t reg) {
    return (reg & kSystemRegister) ? (reg & kSystemRegisterNumber) : -1;
}

class Decoded {
  public:
    explicit Decoded(const Command& c) : c_(c) {}

    int type() const { return c_[0] >> 5; }
    bool immediateSet() const { return (c_[0] & 0x10) != 0; }
    int systemSetOperation() const { return c_[0] & 0x0F; }

    std::optional<Comparison> comparison() const {
        const int operation = (c_[1] >> 4) & 0x07;
        if (operation == 0) return std::nullopt;
        const bool immediate = (c_[1] & 0x80) != 0;
        switch (type()) {
            case 0:
                return Comparison{operation, Operand{3, false},
                                  immediate ? Operand{4, true} : Operand{5, false}};
            case 1:
                if (immediateSet())
                    return Comparison{operation, Operand{6, false}, Operand{7, false}};
                return Comparison{operation, Operand{3, false},
                                  immediate ? Operand{4, true} : Operand{5, false}};
            case 2:
                return Comparison{operation, Operand{6, false}, Operand{7, false}};
            case 3:
                return Comparison{operation, Operand{2, false},
                                  immediate ? Operand{6, true} : Operand{7, false}};
            case 4:
            case 5:
            case 6:
                return Comparison{operation, std::nullopt,
                                  immediate ? Operand{4, true} : Operand{5, false}};
            default:
                return std::nullopt;
        }
    }

    // The register operands a set command reads as a value (not as a comparison).
    std::vector<int> valueRegisters() const {
        switch (type()) {
            case 2:
                if (immediateSet()) return {};
                if (systemSetOperation() == 2 || systemSetOperation() == 3) return {3};
                if (systemSetOperation() == 6) return {5};
                return {};
            case 3:
                return immediateSet() ? std::vector<int>{} : std::vector<int>{5};
            case 4:
            case 5:
            case 6:
                return immediateSet() ? std::vector<int>{} : std::vector<int>{3};
            default:
                return {};
        }
    }

  private:
    const Command& c_;
};

// The new number of stream `old` (0-based), or `old` past the map.
int renumbered(const std::vector<int>& map, int old) {
    return old < static_cast<int>(map.size()) ? map[static_cast<std::size_t>(old)] : old;
}

bool reordered(const StreamRenumbering& r, int reg) {
    return (reg == kAudioRegister && !r.audio.empty()) ||
           (reg == kSubpictureRegister && !r.subpicture.empty());
}

}  // namespace

RemappedCommand remapStreamCommand(const Command& command, const StreamRenumbering& renumbering,
                                   bool startsAudio, bool startsSubpicture) {
    const Decoded decoded(command);
    RemappedCommand result;
    result.bytes = command;
    const auto refuse = [&](const std::string& reason) {
        result.kind = RemappedCommand::kRefused;
        result.reason = reason;
        return result;
    };

    for (const int at : decoded.valueRegisters()) {
        if (reordered(renumbering, systemRegister(command[static_cast<std::size_t>(at)])))
            return refuse(kStreamNumberCopied);
    }

    const std::optional<Comparison> comparison = decoded.comparison();
    if (comparison) {
        const auto registerOf = [&](const Operand& o) {
            return o.immediate ? -1 : systemRegister(command[static_cast<std::size_t>(o.at)]);
        };
        const int left = comparison->left ? registerOf(*comparison->left) : -1;
        const int right = registerOf(comparison->right);
        if (reordered(renumbering, right)) return refuse(kStreamComparedWithRegister);
        if (reordered(renumbering, left)) {
            if (!comparison->right.immediate) return refuse(kStreamComparedWithRegister);
            if (comparison->operation != kEqual && comparison->operation != kNotEqual)
                return refuse(kStreamOrderCompared);
            const auto at = static_cast<std::size_t>(comparison->right.at);
            const int value = (command[at] << 8) | command[at + 1];
            int mapped = value;
            if (left == kAudioRegister) {
                mapped = renumbered(renumbering.audio, value);
            } else {
                const int number = value & kSubpictureNumber;
                mapped = (value & ~kSubpictureNumber) | renumbered(renumbering.subpicture, number);
            }
            result.bytes[at] = static_cast<std::uint8_t>(mapped >> 8);
            result.bytes[at + 1] = static_cast<std::uint8_t>(mapped);
        }
    }

    if (decoded.type() == 2 && decoded.systemSetOperation() == kSetStreams) {
        const bool audio = (command[3] & kSelectFlag) != 0 && !renumbering.audio.empty();
        const bool subpicture = (command[4] & kSelectFlag) != 0 && !renumbering.subpicture.empty();
        if ((audio || subpicture) && !decoded.immediateSet()) return refuse(kIndirectSelection);
        const bool unconditional = !comparison;
        if (audio) {
            const int old = command[3] & kAudioValue;
            const int chosen =
                startsAudio && unconditional ? 0 : renumbered(renumbering.audio, old);
            result.bytes[3] = static_cast<std::uint8_t>(kSelectFlag | chosen);
        }
        if (subpicture) {
            const int old = command[4] & kSubpictureNumber;
            const int chosen =
                startsSubpicture && unconditional ? 0 : renumbered(renumbering.subpicture, old);
            result.bytes[4] = static_cast<std::uint8_t>((command[4] & ~kSubpictureNumber) | chosen);
        }
    }
    if (result.bytes != command) result.kind = RemappedCommand::kRemapped;
    return result;
}

}  // namespace ifo
