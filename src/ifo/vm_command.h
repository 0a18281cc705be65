#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ifo {

using Command = std::array<std::uint8_t, 8>;

// A register as an 8-bit operand names it: a general register 0 … 15, or kSystem + n for
// system register n.
constexpr int kSystem = 0x80;
constexpr int kAudioSystemRegister = kSystem + 1;
constexpr int kSubpictureSystemRegister = kSystem + 2;

// An operand: an immediate 16-bit value at byte `at` (and the next), or the register the
// byte at `at` names (a nibble for the general registers some types name in byte 1).
struct Operand {
    bool immediate = false;
    int at = 0;
    bool nibble = false;
};

// The operations a command's parts name.
constexpr int kSetStreamsOperation = 1;  // SetSTN, of type 2
constexpr int kSetMove = 1;
constexpr int kSetOr = 10;
// The display flag of a subpicture stream number (SPRM 2): the stream is shown.
constexpr int kSubpictureDisplay = 0x40;

// A command's parts, as the published instruction tables lay them out for each type.
struct DecodedCommand {
    struct Compare {
        int operation;  // 1 &, 2 ==, 3 !=, 4 >=, 5 >, 6 <=, 7 <
        Operand left;
        Operand right;
    };
    // A set of a general register (types 3 … 6, and SetGPRMMD of type 2).
    struct Set {
        int operation;  // 1 mov, 2 swp, 3 + … 9 &, 10 |, 11 ^
        int target;     // the general register
        Operand source;
        bool guarded;  // done only when the comparison holds
        bool counter;  // SetGPRMMD in counter mode
    };
    int type = 0;
    int systemOperation = 0;  // type 2: 1 SetSTN, 2 SetNVTMR, 3 SetGPRMMD, 4 SetAMXMD, 6 SetHL_BTNN
    std::optional<Compare> compare;
    std::optional<Set> set;
    // The register or value a system set other than SetSTN and SetGPRMMD takes.
    std::optional<Operand> systemValue;
    // Goto, Break, a link or jump: the commands after it may not run.
    bool transfers = false;
};
DecodedCommand decodeCommand(const Command& command);

// The register an operand names.
int registerOf(const Command& command, const Operand& operand);
// The immediate value an operand holds.
int immediateOf(const Command& command, const Operand& operand);

// What a SetSTN selects for the subpicture: an immediate number with its display flag, or
// the general register it takes one from. None for another command, or a SetSTN that leaves
// the subpicture as it is.
struct SubpictureSelection {
    bool immediate;
    int value;  // the number and display flag, or the register
};
std::optional<SubpictureSelection> subpictureSelection(const Command& command);

// What each general register carries, as the disc's commands use it.
enum class RegisterKind { kOther, kAudio, kSubpicture, kMixed };
using RegisterKinds = std::array<RegisterKind, 16>;

// The kinds of the general registers over all of `commands`, taken as one program: a register
// carries audio numbers when a SetSTN selects audio from it or it takes SPRM 1 (subpicture
// likewise with SPRM 2), and registers copied into one another or compared carry one kind.
RegisterKinds streamRegisters(const std::vector<Command>& commands);

// The new number (0-based) of each stream number, indexed by the old one; an empty map
// leaves that kind of stream as it is. Numbers past the map's end stay as they are.
struct StreamRenumbering {
    std::vector<int> audio;
    std::vector<int> subpicture;
};

// What a command that names a stream becomes when the streams are renumbered.
struct RemappedCommand {
    enum Kind { kUnchanged, kRemapped, kRefused };
    Kind kind = kUnchanged;
    Command bytes{};
    std::string reason;  // for kRefused: why the command cannot be remapped exactly
};

inline const std::string kStreamComparedWithRegister =
    "команда сравнивает номер дорожки со значением другого рода";
inline const std::string kStreamOrderCompared = "команда сравнивает номер дорожки не на равенство";
inline const std::string kStreamArithmetic = "команда считает с номером дорожки";
inline const std::string kStreamOtherValue =
    "регистр с номером дорожки получает или отдаёт значение другого рода";
inline const std::string kStreamMixed =
    "регистр хранит и номер звуковой дорожки, и номер дорожки субтитров";
inline const std::string kStreamCounter = "регистр с номером дорожки переведён в режим счётчика";

// Where the title's start is chosen: a command that runs on every way into the title (before
// any Goto, Break or link of its chain) and is not itself conditional selects new stream 1
// (SetSTN, or a number stored into a stream register) for each kind whose default was chosen;
// with `hideSubpicture`, its subpicture selection keeps its number with the display flag off.
struct StartSelection {
    bool audio = false;
    bool subpicture = false;
    bool hideSubpicture = false;
};

// Keeps every stream selection, every number stored into a stream register and every
// comparison of a stream number with a number meaning the same stream of the VOBs under
// `renumbering`; refuses what cannot be kept exactly.
RemappedCommand remapStreamCommand(const Command& command, const StreamRenumbering& renumbering,
                                   const RegisterKinds& registers, StartSelection start = {});

}  // namespace ifo
