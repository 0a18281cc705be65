#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace ifo {

using Command = std::array<std::uint8_t, 8>;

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

inline const std::string kIndirectSelection =
    "команда выбирает дорожку по значению регистра общего назначения";
inline const std::string kStreamNumberCopied =
    "команда берёт номер дорожки (SPRM 1 или SPRM 2) как значение";
inline const std::string kStreamComparedWithRegister =
    "команда сравнивает номер дорожки с регистром";
inline const std::string kStreamOrderCompared = "команда сравнивает номер дорожки не на равенство";

// Keeps every stream selection (immediate SetSTN) and every comparison of SPRM 1 (audio) or
// SPRM 2 (subpicture) with a number meaning the same stream of the VOBs under `renumbering`,
// decoding the command's fields as the DVD virtual machine does. With `startsAudio` or
// `startsSubpicture`, an unconditional immediate selection of that kind selects new stream 1
// instead: the title's start then follows the chosen default.
RemappedCommand remapStreamCommand(const Command& command, const StreamRenumbering& renumbering,
                                   bool startsAudio = false, bool startsSubpicture = false);

}  // namespace ifo
