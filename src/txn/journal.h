#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ifo/byte_file.h"
#include "ifo/disc_source.h"
#include "ifo/file_identity.h"

namespace txn {

inline const std::string kInterruptedWriteUndone =
    "Найдена прерванная запись: она отменена, файлы диска восстановлены";
// Followed by nothing: the journal's path is the error's file.
inline const std::string kJournalOfOtherFiles =
    "Найден журнал прерванной записи, но файлы диска не те, что он описывает. Файлы не "
    "изменены; удалите журнал, только если уверены, что он не относится к этому диску";

// What a write replaces, kept durably beside the disc's files while the write runs: which
// files, and for every patch its position and the bytes it replaces, in the order applied.
struct Journal {
    struct File {
        std::string name;  // as the disc spells it
        ifo::FileIdentity identity;
    };
    struct Patch {
        std::uint32_t file;
        std::uint64_t position;
        ifo::Bytes replaced;
    };
    std::vector<File> files;
    std::vector<Patch> patches;
};

ifo::Bytes encodeJournal(const Journal& journal);
// Nothing when the bytes are no complete journal: a torn one, written when no patch was.
std::optional<Journal> decodeJournal(const ifo::Bytes& bytes);

// The journal's bytes; nothing when there is none.
std::optional<ifo::Bytes> readJournalFile(const std::string& path);

// Creates the journal (never over an existing one), writes it and makes it and its entry in
// the folder durable.
void writeJournal(const std::string& path, const Journal& journal);
// Removes the journal, the step that completes a write; throws only when it is still there.
// Then tries to make the removal durable.
void removeJournal(const std::string& path);

}  // namespace txn
