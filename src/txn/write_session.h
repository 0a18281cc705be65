#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ifo/byte_file.h"
#include "ifo/disc_source.h"
#include "ifo/error.h"
#include "txn/journal.h"
#include "txn/lock.h"

namespace txn {

inline const std::string kRefuseLink =
    "Файл диска является символической ссылкой; запись через ссылки не выполняется";
inline const std::string kRefuseAlias =
    "Два файла диска являются одним и тем же файлом (жёсткая или символическая ссылка); "
    "запись изменила бы оба. Второй файл: ";
inline const std::string kRefuseTwoSpellings =
    "В папке два файла с одним именем в разном регистре, проигрыватели могут взять любой из "
    "них: ";
inline const std::string kFailedRestored =
    "Запись не удалась, файлы диска остались такими, какими были до неё. Причина: ";
inline const std::string kFailedJournalKept =
    "Запись не удалась, и вернуть файлы сразу не получилось. Журнал записи сохранён: при "
    "следующем сканировании диска файлы будут восстановлены. Причина: ";

// A change to one of a session's files: `bytes` at `position` of file `file`.
struct Patch {
    std::size_t file;
    std::uint64_t position;
    ifo::Bytes bytes;
    bool operator==(const Patch&) const = default;
};

// The files of one write, opened and locked, with their contents as read under the lock.
class WriteSession {
  public:
    // Never through a symbolic link, never two of the names for one file or for another
    // title set's file, never a name the disc spells twice.
    static WriteSession open(const ifo::DiscSource& source, const std::vector<std::string>& names,
                             const DiscLock& lock);

    std::size_t count() const { return files_.size(); }
    ifo::ByteFile& file(std::size_t i) { return files_.at(i); }
    const ifo::Bytes& contents(std::size_t i) const { return contents_.at(i); }
    const std::string& name(std::size_t i) const { return names_.at(i); }

    // Journals the bytes `patches` replace, applies them in order, flushes the files and
    // drops the journal. A failing step puts back what was replaced and throws WriteFailed.
    // Afterwards contents() holds the files as written. Returns what each patch replaced.
    std::vector<Journal::Patch> apply(const std::vector<Patch>& patches,
                                      const std::string& journalPath);
    // Writes back what a journal says was replaced, last patch first, and flushes.
    void restore(const std::vector<Journal::Patch>& patches);

  private:
    WriteSession() = default;
    void rollback(const std::vector<Journal::Patch>& replaced, std::size_t applied,
                  const std::string& journalPath, const ifo::Error& cause);

    std::vector<std::string> names_;
    std::vector<ifo::ByteFile> files_;
    std::vector<ifo::Bytes> contents_;
};

}  // namespace txn
