#pragma once

// The write's transaction: one writer at a time, and the disc's files either exactly as they
// were before a write or exactly as the write leaves them, byte for byte, whatever stops it
// (a kill, a power cut, a failing disk call). It knows nothing of DVDs: it takes members
// (files, or extents of an image) and changes of their bytes.
//
// States of a write, in order:
//   S1 locked      the disc's lock is held; any journal found was recovered first
//   S2 checked     every member is a regular file with one name, reached without a link, and
//                  every change's range holds its before-bytes
//   S3 journaled   the journal and its folder entry are durable
//   S4 applied     the after-bytes are written
//   S5 flushed     every member's container is durable
//   S6 recorded    the undo record is durable (or a warning says it is not kept)
//   S7 committed   the journal is removed: the write is done
//
// Invariants:
//   1. Nothing writes to a member before the journal and its folder entry are durable (S3).
//   2. The journal holds, for every change, the bytes before and after; each byte of a
//      member's changed ranges holds one of the two at every moment of S3 … S7. A file whose
//      length the write changes is between its two lengths, and beyond the shorter holds the
//      journal's tail or the zeros a grow leaves.
//   3. All members are flushed before the undo record is written, and the undo record is
//      durable before the journal is removed.
//   4. The journal's removal is the commit point: before it, any failure puts the
//      before-bytes back (rollback, or recovery at the next open); after it, nothing turns the
//      write into a failure: what fails then is a warning.
//   5. Recovery takes the lock and trusts nothing the journal says: every member must be one
//      of the disc's own files as the disc locates it now (its name, container and extent),
//      every change must lie inside it, and every changed byte must hold its before- or its
//      after-byte. Only then does it put the before-bytes back, flush, drop the undo record
//      that says it is this write's (by the write's id), and remove the journal. A journal
//      that fails any check, or does not decode, changes nothing and removes nothing: it is
//      left in place and refuses every write until the user removes it. Recovery runs again
//      whole after a second cut.
//   6. A journal names its members by their names in the disc's folder, so that it holds
//      across a remount and a copy of the folder; beside an image it is found by the image's
//      inode and birth time too, so that renaming the image does not hide it and a new file
//      that got a removed image's inode does not take it.
//   7. Every file is opened relative to the one descriptor of the disc's folder, never
//      through a link. The journal is made under a temporary name and renamed into place,
//      so that a journal under its own name is always whole.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "txn/journal.h"
#include "txn/storage.h"
#include "txn/undo_store.h"

namespace txn {

inline const std::string kRefuseBusy =
    "Этот диск сейчас записывает другая программа или другое окно. Дождитесь конца той "
    "записи и повторите";
inline const std::string kRefuseLink =
    "Файл диска является символической ссылкой; запись через ссылки не выполняется";
inline const std::string kRefuseLinked =
    "У файла диска есть другое имя в другом месте (жёсткая ссылка): запись изменила бы и его. "
    "Сделайте настоящую копию диска (cp без -l) и запишите в неё";
inline const std::string kFailedRestored =
    "Запись не удалась, файлы диска остались такими, какими были до неё. Причина: ";
inline const std::string kFailedJournalKept =
    "Запись не удалась, и вернуть файлы сразу не получилось. Журнал записи сохранён: при "
    "следующем сканировании диска файлы будут восстановлены. Причина: ";
inline const std::string kInterruptedWriteUndone =
    "Найдена прерванная запись: она отменена, файлы диска восстановлены";
// Followed by the offset; the file is the error's file.
inline const std::string kJournalMismatch =
    "Найден журнал прерванной записи, но в файле диска нет ни прежних, ни записанных им байтов, "
    "смещение ";
inline const std::string kJournalMismatchEnd =
    ". Файлы не изменены; удалите журнал, только если уверены, что он не относится к этому "
    "диску";
// Followed by the reason and kJournalLeft; the file is the journal.
inline const std::string kJournalNotUsed = "Журнал прерванной записи не использован: ";
inline const std::string kJournalLeft =
    ". Файлы диска не изменены, журнал оставлен на месте; диск может быть записан наполовину. "
    "Пока журнал не удалён, диск не читается и не записывается; удалите его, только если "
    "уверены, что он не относится к этому диску";
inline const std::string kJournalDamaged =
    "Журнал прерванной записи повреждён (не читается или не сходится его контрольная сумма), "
    "поэтому файлы диска могут остаться записанными наполовину. Журнал оставлен на месте; "
    "пока он не удалён, диск не читается и не записывается. Лучше взять диск из резервной "
    "копии";
// The file is the journal.
inline const std::string kJournalOnReadOnly =
    "На этой копии диска осталась прерванная запись, но файлы копии нельзя изменить. Отменить "
    "прерванную запись можно только там, где диск доступен для записи: скопируйте папку "
    "вместе с журналом на записываемый диск и откройте её там";
// Followed by the cause.
inline const std::string kRecordNotDroppedAfterRecovery =
    "Прерванная запись отменена, но её сведения для отмены удалить не удалось; следующая "
    "отмена увидит, что запись уже отменена: ";
// Followed by the cause.
inline const std::string kUndoNotKept =
    "Запись выполнена, но сведения для её отмены сохранить не удалось: ";
inline const std::string kFolderNotFlushed =
    "Запись выполнена, но сброс папки на диск не подтвердился: ";

inline const std::string kCloseFailed = "Запись выполнена, но закрытие файла сообщило об ошибке: ";
inline const std::string kRefuseResize =
    "Длину этого файла запись изменить не может: он лежит внутри образа диска или стал бы "
    "длиннее, чем допускает формат";
inline const std::string kRefuseStale =
    "Файлы диска изменились после сканирования. Укажите папку с DVD фильмом ещё раз и "
    "повторите запись";

// The journal's name; beside an image, the image's name and this.
inline const std::string kJournalName = "trovik-unfinished-write.journal";

// Where a disc's files lie, for the transaction.
struct DiscPlace {
    std::string folder;  // the folder that holds the disc's files, or the image
    // The container every writer of the disc locks first: video_ts.ifo, or the image.
    std::string lockFile;
    bool image = false;
    // The disc's own file `name` as the disc lays it out now (its container and extent), or
    // nothing when `name` is none of the disc's file names. What a journal names is checked
    // against it; without it, no journal is used.
    std::function<std::optional<Member>(const std::string& name)> locate;
    // The longest a write may make a file of the folder; no write changes a length when 0,
    // and none changes that of a file inside an image, whose extent the disc lays out.
    std::uint64_t longestFile = 0;
    std::string journal() const { return image ? lockFile + "." + kJournalName : kJournalName; }
    // Where the journal is made before it is renamed into place.
    std::string temporaryJournal() const { return journal() + ".new"; }
};

// What a committed write left to say: problems after its commit point.
struct Committed {
    std::vector<std::string> warnings;
};

// The members of one write, opened under the disc's lock.
class Session {
  public:
    // Takes the disc's lock (refused at once when another holds it), then recovers an
    // interrupted write. Throws WriteRefused, IoError, or Error for a journal that does not
    // match the files.
    static Session open(Storage& storage, const DiscPlace& place, UndoStore* store);
    Session(Session&&) noexcept;
    ~Session();

    bool recovered() const { return recovered_; }
    // What recovery could not finish after putting the files back.
    const std::vector<std::string>& recoveryWarnings() const;
    const std::string& folderPath() const;

    // The member's bytes, whole. Refused for a link, a file with another name, a file that is
    // not regular; an extent must lie inside its container.
    ifo::Bytes read(const Member& member);
    // `count` bytes at `position` of the member, with the same checks.
    ifo::Bytes read(const Member& member, std::uint64_t position, std::size_t count);

    // Writes `changes` of `members`, and `resizes` of whole files, through the journal (S2 …
    // S7) and keeps an undo record in `store` for `disc` unless it is null. A failure before
    // the commit point throws WriteFailed, the files as they were (or the journal kept for the
    // next open to restore).
    Committed commit(const std::vector<Member>& members, const std::vector<Change>& changes,
                     UndoStore* store, const std::string& disc,
                     const std::vector<Resize>& resizes = {});

  private:
    struct State;
    explicit Session(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
    bool recovered_ = false;
};

struct Recovery {
    bool restored = false;
    std::vector<std::string> warnings;
};

// What a scan does first: when a journal of an interrupted write is there, takes the lock and
// puts back the bytes it replaced. Reads nothing else and writes nothing when there is no
// journal. Throws JournalRefused for a journal it will not use.
Recovery recoverInterruptedWrite(Storage& storage, const DiscPlace& place, UndoStore* store);

}  // namespace txn
