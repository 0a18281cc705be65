#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ifo/bytes.h"
#include "ifo/disc_source.h"
#include "ifo/file_identity.h"
#include "ifo/longest_title.h"

namespace editing {

// "h:mm:ss" of a playback time, the digits as stored.
std::string timeText(const ifo::PlaybackTime& time);

// A file as the scan read it: its name and its bytes. The write refuses to run on a file that
// no longer holds exactly these bytes.
struct ScannedFile {
    std::string name;  // as the disc spells it
    ifo::Bytes bytes;
};

// An information file's backup as the scan found it. Readers fall back to it when the file
// itself is damaged, so it is read whole and checked like the file.
struct ScannedBackup {
    std::optional<ScannedFile> file;  // nothing when the disc has no backup at all
    std::string fault;                // why it cannot be written; empty when sound
    std::string path;                 // as messages name it
};

struct ScannedTitleSet {
    int number = 0;
    // False for a title set the Video Manager declares whose files are not on the disc (a
    // partial copy): it holds its number only, and nothing else of it is read or written.
    bool present = true;
    ScannedFile ifo;
    ScannedBackup backup;
    // Why the information file cannot be read; the title set was then read from its backup.
    std::string damage;
    // Why neither the information file nor a sound backup can be read: the title set is then
    // skipped like an absent one, and nothing of it but its number is used.
    std::string unreadable;
    const ifo::Bytes& readBytes() const { return damage.empty() ? ifo.bytes : backup.file->bytes; }
    ifo::PlaybackTime longest;      // its longest title
    std::uint32_t longestRank = 0;  // hhmmss as a decimal number, for comparing
    int declaredAudio = 0;          // the 16-bit count
};

// What the scan read of a disc.
struct ScannedDisc {
    ifo::DiscSource source;
    ScannedFile vmg;
    ScannedBackup vmgBackup;
    std::string vmgDamage;  // as a title set's damage
    const ifo::Bytes& vmgBytes() const {
        return vmgDamage.empty() ? vmg.bytes : vmgBackup.file->bytes;
    }
    std::vector<ScannedTitleSet> titleSets;  // 1 … T, in order, the absent ones too
    int movie = 0;                           // the title set with the longest time; 0 if none

    // The present title set `number`; null for one that is absent, unreadable or not declared.
    const ScannedTitleSet* titleSet(int number) const;
};

}  // namespace editing
