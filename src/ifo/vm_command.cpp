/*
 * Decodes 8-byte navigation commands into their compare, set and system parts, and rewrites the
 * stream numbers in them when the audio or subpicture streams are renumbered. decodeCommand is the
 * shared step. streamRegisters runs it over a whole program and uses union-find to group general
 * registers that exchange values into one kind. remapStreamCommand runs it again on each command
 * and uses those kinds to decide what each operand carries. A Remapper works on a copy of the
 * command's bytes. It checks the comparison, then the set, then any system value, then SetSTN, and
 * stops at the first reason to refuse, which puts the original bytes back.
 */
#include "ifo/vm_command.h"

#include <numeric>

namespace ifo {

namespace {

// In an operand byte, the high bit marks a system register numbered by the low five bits;
// otherwise the low nibble names a general register.
constexpr std::uint8_t kSystemFlag = 0x80;
constexpr std::uint8_t kSystemNumber = 0x1F;
constexpr std::uint8_t kGeneralNumber = 0x0F;
// This bit of byte 0 makes the set's or system command's source an immediate; bit 0x80 of byte 1
// does the same for the comparison's right operand.
constexpr std::uint8_t kImmediateSet = 0x10;
constexpr std::uint8_t kImmediateCompare = 0x80;
constexpr int kSetRegisterMode = 3;
constexpr int kEqual = 2;
constexpr int kNotEqual = 3;
constexpr int kSwap = 2;
constexpr int kAnd = 9;
constexpr std::uint8_t kSelectFlag = 0x80;  // SetSTN: this stream is set
// SetSTN's audio byte keeps its number in the seven bits below the select flag.
constexpr std::uint8_t kAudioValue = 0x7F;
constexpr int kSubpictureNumber = 0x3F;  // below the display flag (0x40)
// A nonzero value in the low five bits of byte 7 means the command also links.
constexpr std::uint8_t kLinkOperation = 0x1F;

// Picks, by the command's immediate bit, either the 16-bit value starting at one byte or the
// register named by the byte at another.
Operand immediateOr(bool immediate, int immediateAt, int registerAt) {
    return immediate ? Operand{true, immediateAt, false} : Operand{false, registerAt, false};
}

Operand reg(int at) { return Operand{false, at, false}; }
// Reads a general register from the low nibble even when the byte's high bit is set, as the types
// that name a register in byte 1 need.
Operand nibble(int at) { return Operand{false, at, true}; }

}  // namespace

int immediateOf(const Command& command, const Operand& operand) {
    const auto at = static_cast<std::size_t>(operand.at);
    // Big-endian: bytes 0x01 0x2C at `at` give 300. `at` may be at most 6, since the next byte is
    // read unchecked.
    return (command[at] << 8) | command[at + 1];
}

std::optional<SubpictureSelection> subpictureSelection(const Command& c) {
    const DecodedCommand d = decodeCommand(c);
    // Only a SetSTN whose subpicture byte carries the select flag selects anything.
    if (d.type != 2 || d.systemOperation != kSetStreamsOperation || !(c[4] & kSelectFlag))
        return std::nullopt;
    // In the immediate form, the byte minus the select flag is returned, so the number keeps its
    // display flag 0x40; in the register form, the general register in the low nibble is returned.
    if (c[0] & kImmediateSet) return SubpictureSelection{true, c[4] & ~kSelectFlag};
    return SubpictureSelection{false, c[4] & kGeneralNumber};
}

int registerOf(const Command& command, const Operand& operand) {
    const std::uint8_t byte = command[static_cast<std::size_t>(operand.at)];
    // Byte 0x81 names SPRM 1 (kSystem + 1); byte 0x05, or any byte read as a nibble, names general
    // register 5.
    if (operand.nibble || !(byte & kSystemFlag)) return byte & kGeneralNumber;
    return kSystem + (byte & kSystemNumber);
}

DecodedCommand decodeCommand(const Command& c) {
    DecodedCommand d;
    // The type is the top three bits of byte 0. The comparison operation sits in bits 4 … 6 of
    // byte 1 and the set or system operation in byte 0's low nibble, so 0 in either means that
    // part is absent, which the two lambdas below rely on.
    d.type = c[0] >> 5;
    const bool setImmediate = (c[0] & kImmediateSet) != 0;
    const bool compareImmediate = (c[1] & kImmediateCompare) != 0;
    const int compareOperation = (c[1] >> 4) & 0x07;
    const int setOperation = c[0] & 0x0F;
    const bool links = (c[7] & kLinkOperation) != 0;
    const auto compare = [&](Operand left, Operand right) {
        if (compareOperation != 0)
            d.compare = DecodedCommand::Compare{compareOperation, left, right};
    };
    const auto set = [&](int target, Operand source, bool guarded) {
        if (setOperation != 0)
            d.set = DecodedCommand::Set{setOperation, target, source, guarded, false};
    };
    switch (d.type) {
        case 0:
            compare(reg(3), immediateOr(compareImmediate, 4, 5));
            // Type 0 transfers for any nonzero operation in byte 1's low nibble, with or without a
            // comparison.
            d.transfers = (c[1] & 0x0F) != 0;
            break;
        case 1:
            if (setImmediate) {  // a jump or call: registers only
                compare(reg(6), reg(7));
                d.transfers = true;
            } else {
                compare(reg(3), immediateOr(compareImmediate, 4, 5));
                // Operation 1 transfers only when byte 7 names a link; any other nonzero operation
                // always transfers.
                d.transfers = (c[1] & 0x0F) == 1 ? links : (c[1] & 0x0F) != 0;
            }
            break;
        case 2:
            d.systemOperation = setOperation;
            compare(reg(6), reg(7));
            // A system command with a comparison never counts as a transfer, since it may not run.
            d.transfers = !d.compare && links;
            // SetGPRMMD is recorded as a move whatever its operation nibble, guarded when a
            // comparison is present; bit 0x80 of byte 5 marks counter mode.
            if (d.systemOperation == kSetRegisterMode) {
                d.set = DecodedCommand::Set{kSetMove, c[5] & kGeneralNumber,
                                            immediateOr(setImmediate, 2, 3), d.compare.has_value(),
                                            (c[5] & 0x80) != 0};
            } else if (d.systemOperation == 6) {
                // SetHL_BTNN takes its value at bytes 4 … 5; SetNVTMR and SetAMXMD take theirs at
                // bytes 2 … 3.
                d.systemValue = immediateOr(setImmediate, 4, 5);
            } else if (d.systemOperation == 2 || d.systemOperation == 4) {
                d.systemValue = immediateOr(setImmediate, 2, 3);
            }
            break;
        case 3:
            compare(reg(2), immediateOr(compareImmediate, 6, 7));
            set(c[3] & kGeneralNumber, immediateOr(setImmediate, 4, 5), d.compare.has_value());
            d.transfers = !d.compare && links;
            break;
        case 4:
            // The set comes first, and always; the comparison reads the register it set.
            set(c[1] & kGeneralNumber, immediateOr(setImmediate, 2, 3), false);
            compare(nibble(1), immediateOr(compareImmediate, 4, 5));
            d.transfers = links;
            break;
        case 5:
        case 6:
            // The comparison's first operand moves to byte 4 when the set's value fills 2 … 3.
            if (setImmediate) {
                compare(reg(4), reg(5));
            } else {
                compare(reg(3), immediateOr(compareImmediate, 4, 5));
            }
            set(c[1] & kGeneralNumber, immediateOr(setImmediate, 2, 2), d.compare.has_value());
            d.transfers = links;
            break;
        default:
            break;
    }
    return d;
}

RegisterKinds streamRegisters(const std::vector<Command>& commands) {
    // Union-find over the 16 general registers: each starts as its own root, and joined registers
    // share one root and so one kind.
    std::array<int, 16> parent;
    std::iota(parent.begin(), parent.end(), 0);
    std::array<bool, 16> audio{}, subpicture{};
    const auto root = [&](int r) {
        while (parent[static_cast<std::size_t>(r)] != r) r = parent[static_cast<std::size_t>(r)];
        return r;
    };
    // Points a's root at b's root, with no ranking.
    const auto join = [&](int a, int b) { parent[static_cast<std::size_t>(root(a))] = root(b); };
    // Whether `other` tells of `general`'s kind: another general register or SPRM 1 / 2.
    const auto relate = [&](int general, int other) {
        if (other < kSystem) join(general, other);
        if (other == kAudioSystemRegister) audio[static_cast<std::size_t>(general)] = true;
        if (other == kSubpictureSystemRegister)
            subpicture[static_cast<std::size_t>(general)] = true;
    };
    for (const Command& c : commands) {
        const DecodedCommand d = decodeCommand(c);
        // In the register form of SetSTN, the registers it selects audio from (byte 3) or
        // subpicture from (byte 4) carry that kind.
        if (d.type == 2 && d.systemOperation == kSetStreamsOperation && !(c[0] & kImmediateSet)) {
            if (c[3] & kSelectFlag) audio[c[3] & kGeneralNumber] = true;
            if (c[4] & kSelectFlag) subpicture[c[4] & kGeneralNumber] = true;
        }
        // Only moves and swaps between registers carry a kind over; arithmetic and immediate
        // sources link nothing.
        if (d.set && !d.set->source.immediate &&
            (d.set->operation == kSetMove || d.set->operation == kSwap)) {
            relate(d.set->target, registerOf(c, d.set->source));
        }
        // A comparison of two registers relates them both ways: a general register compared with
        // SPRM 1 becomes audio, and two compared general registers join.
        if (d.compare && !d.compare->right.immediate) {
            const int left = registerOf(c, d.compare->left);
            const int right = registerOf(c, d.compare->right);
            if (left < kSystem) relate(left, right);
            if (right < kSystem) relate(right, left);
        }
    }
    // Flags are gathered on each root before the kinds are read, so a flag on any register reaches
    // its whole group. Example: GPRM 3 = SPRM 1, then GPRM 4 compared with GPRM 3, makes both
    // audio; if GPRM 4 also feeds a subpicture SetSTN, both become mixed.
    std::array<bool, 16> rootAudio{}, rootSubpicture{};
    for (int r = 0; r < 16; ++r) {
        rootAudio[static_cast<std::size_t>(root(r))] |= audio[static_cast<std::size_t>(r)];
        rootSubpicture[static_cast<std::size_t>(root(r))] |=
            subpicture[static_cast<std::size_t>(r)];
    }
    RegisterKinds kinds;
    for (int r = 0; r < 16; ++r) {
        const auto at = static_cast<std::size_t>(root(r));
        kinds[static_cast<std::size_t>(r)] = rootAudio[at] && rootSubpicture[at]
                                                 ? RegisterKind::kMixed
                                             : rootAudio[at]      ? RegisterKind::kAudio
                                             : rootSubpicture[at] ? RegisterKind::kSubpicture
                                                                  : RegisterKind::kOther;
    }
    return kinds;
}

namespace {

// The new number of stream `old` (0-based), or `old` past the map.
int renumbered(const std::vector<int>& map, int old) {
    // With map {1, 0}, old 0 becomes 1, and old 5, past the map, stays 5.
    return old < static_cast<int>(map.size()) ? map[static_cast<std::size_t>(old)] : old;
}

// Holds references to the command, the renumbering and the kinds, so it may not outlive them.
// result_ starts as a copy of the bytes with kind kUnchanged, and each check may write into it.
class Remapper {
  public:
    Remapper(const Command& command, const StreamRenumbering& renumbering,
             const RegisterKinds& registers)
        : c_(command), renumbering_(renumbering), registers_(registers) {
        result_.bytes = command;
    }

    RegisterKind kindOf(int reg) const {
        // SPRM 1 and SPRM 2 are fixed as audio and subpicture; every other system register counts
        // as kOther.
        if (reg == kAudioSystemRegister) return RegisterKind::kAudio;
        if (reg == kSubpictureSystemRegister) return RegisterKind::kSubpicture;
        if (reg < kSystem) return registers_[static_cast<std::size_t>(reg)];
        return RegisterKind::kOther;
    }
    RegisterKind kindOf(const Operand& o) const { return kindOf(registerOf(c_, o)); }

    // Whether the new order renumbers values of this kind.
    bool moving(RegisterKind kind) const {
        switch (kind) {
            case RegisterKind::kAudio:
                return !renumbering_.audio.empty();
            case RegisterKind::kSubpicture:
                return !renumbering_.subpicture.empty();
            case RegisterKind::kMixed:
                return !renumbering_.audio.empty() || !renumbering_.subpicture.empty();
            default:
                return false;
        }
    }

    // Callers refuse mixed kinds first, so only audio and subpicture reach here. A subpicture
    // value keeps its bits above the number: with map {1, 0}, 0x41 becomes 0x40, moving number 1
    // to 0 and keeping the display flag.
    int mapped(RegisterKind kind, int value) const {
        if (kind == RegisterKind::kAudio) return renumbered(renumbering_.audio, value);
        return (value & ~kSubpictureNumber) |
               renumbered(renumbering_.subpicture, value & kSubpictureNumber);
    }

    int immediate(const Operand& o) const { return immediateOf(c_, o); }
    void putImmediate(const Operand& o, int value) {
        result_.bytes[static_cast<std::size_t>(o.at)] = static_cast<std::uint8_t>(value >> 8);
        result_.bytes[static_cast<std::size_t>(o.at) + 1] = static_cast<std::uint8_t>(value);
    }

    // An empty reason when the comparison stays exact.
    std::string compare(const DecodedCommand::Compare& compare) {
        const RegisterKind left = kindOf(compare.left);
        const bool equality = compare.operation == kEqual || compare.operation == kNotEqual;
        // An immediate on the right is rewritten in place when the left register's kind is moving
        // and the test is == or !=; an ordering test would change meaning under the new order, so
        // it is refused.
        if (compare.right.immediate) {
            if (!moving(left)) return {};
            if (left == RegisterKind::kMixed) return kStreamMixed;
            if (!equality) return kStreamOrderCompared;
            putImmediate(compare.right, mapped(left, immediate(compare.right)));
            return {};
        }
        // Two registers stay exact only when both carry the same single kind and the test is
        // equality, since both then hold numbers renumbered alike.
        const RegisterKind right = kindOf(compare.right);
        if (!moving(left) && !moving(right)) return {};
        if (left != right) return kStreamComparedWithRegister;
        if (left == RegisterKind::kMixed) return kStreamMixed;
        return equality ? std::string() : kStreamOrderCompared;
    }

    std::string set(const DecodedCommand::Set& set, bool unconditional,
                    const StartSelection& start) {
        const RegisterKind target = kindOf(set.target);
        const RegisterKind source =
            set.source.immediate ? RegisterKind::kOther : kindOf(set.source);
        // A target of no moving kind stays exact unless it takes a moving stream value, whether by
        // move, swap or arithmetic.
        if (!moving(target)) {
            if (!moving(source)) return {};
            return set.operation == kSetMove || set.operation == kSwap ? kStreamOtherValue
                                                                       : kStreamArithmetic;
        }
        if (target == RegisterKind::kMixed) return kStreamMixed;
        // A counter-mode register changes on its own, so its stream number cannot be kept.
        if (set.counter) return kStreamCounter;
        if (set.source.immediate) {
            const int value = immediate(set.source);
            if (set.operation == kSetMove) {
                // At the title's start, an unconditional move picks new stream 1, which is 0 when
                // 0-based; a subpicture keeps its bits above the number. With start.subpicture,
                // 0x43 becomes 0x40, and 0x00 when hideSubpicture also clears the display flag.
                const bool chosen =
                    unconditional &&
                    (target == RegisterKind::kAudio ? start.audio : start.subpicture);
                const int now =
                    chosen ? (target == RegisterKind::kAudio ? 0 : value & ~kSubpictureNumber)
                           : mapped(target, value);
                const bool hidden =
                    unconditional && target == RegisterKind::kSubpicture && start.hideSubpicture;
                putImmediate(set.source, hidden ? now & ~kSubpictureDisplay : now);
                return {};
            }
            // Setting or clearing the display flag leaves the number as it is.
            const bool keepsNumber =
                target == RegisterKind::kSubpicture &&
                ((set.operation == kAnd && (value & kSubpictureNumber) == kSubpictureNumber) ||
                 (set.operation == kSetOr && (value & kSubpictureNumber) == 0));
            // Any other arithmetic with an immediate, including AND or OR that touches the number
            // bits, is refused.
            return keepsNumber ? std::string() : kStreamArithmetic;
        }
        // A register source is exact only when it carries the same kind as the target.
        if (set.operation == kSetMove || set.operation == kSwap)
            return source == target ? std::string() : kStreamOtherValue;
        return kStreamArithmetic;
    }

    std::string selectStreams(bool unconditional, const StartSelection& start) {
        // In the register form nothing is rewritten: each selecting register must carry the kind
        // its byte selects, and byte 5 may not select from a register of a moving kind.
        if (!(c_[0] & kImmediateSet)) {
            const auto from = [&](int at, RegisterKind kind) -> std::string {
                if (!(c_[static_cast<std::size_t>(at)] & kSelectFlag)) return {};
                const RegisterKind found =
                    kindOf(c_[static_cast<std::size_t>(at)] & kGeneralNumber);
                if (!moving(found)) return {};
                return found == kind ? std::string() : kStreamMixed;
            };
            std::string reason = from(3, RegisterKind::kAudio);
            if (reason.empty()) reason = from(4, RegisterKind::kSubpicture);
            if (reason.empty() && (c_[5] & kSelectFlag) && moving(kindOf(c_[5] & kGeneralNumber))) {
                reason = kStreamOtherValue;
            }
            return reason;
        }
        // Byte 3 holds the audio number below the select flag; it is renumbered, or set to 0 (new
        // stream 1) when this unconditional SetSTN chooses the start's audio.
        if ((c_[3] & kSelectFlag) && !renumbering_.audio.empty()) {
            const int old = c_[3] & kAudioValue;
            const int now = unconditional && start.audio ? 0 : renumbered(renumbering_.audio, old);
            result_.bytes[3] = static_cast<std::uint8_t>(kSelectFlag | now);
        }
        if ((c_[4] & kSelectFlag) && !renumbering_.subpicture.empty()) {
            const int old = c_[4] & kSubpictureNumber;
            const int now =
                unconditional && start.subpicture ? 0 : renumbered(renumbering_.subpicture, old);
            // The display flag comes from the original byte unless the start hides the subpicture.
            const int display =
                unconditional && start.hideSubpicture ? 0 : c_[4] & kSubpictureDisplay;
            result_.bytes[4] = static_cast<std::uint8_t>(kSelectFlag | display | now);
        }
        return {};
    }

    RemappedCommand run(const StartSelection& start) {
        const DecodedCommand d = decodeCommand(c_);
        std::string reason;
        // A guarded set counts as conditional, and a SetSTN is unconditional only when it has no
        // comparison of its own.
        if (d.compare) reason = compare(*d.compare);
        if (reason.empty() && d.set) reason = set(*d.set, !d.set->guarded, start);
        if (reason.empty() && d.systemValue && !d.systemValue->immediate &&
            moving(kindOf(*d.systemValue))) {
            reason = kStreamOtherValue;
        }
        if (reason.empty() && d.type == 2 && d.systemOperation == kSetStreamsOperation)
            reason = selectStreams(!d.compare, start);
        // The original bytes come back on refusal, because the comparison may already have
        // rewritten its immediate before a later step refused.
        if (!reason.empty()) {
            result_.kind = RemappedCommand::kRefused;
            result_.reason = reason;
            result_.bytes = c_;
        } else if (result_.bytes != c_) {
            result_.kind = RemappedCommand::kRemapped;
        }
        return result_;
    }

  private:
    const Command& c_;
    const StreamRenumbering& renumbering_;
    const RegisterKinds& registers_;
    RemappedCommand result_;
};

}  // namespace

RemappedCommand remapStreamCommand(const Command& command, const StreamRenumbering& renumbering,
                                   const RegisterKinds& registers, StartSelection start) {
    // Each call builds a fresh Remapper, so no rewrite carries over between commands.
    return Remapper(command, renumbering, registers).run(start);
}

}  // namespace ifo
