/*
 * Puts back an interrupted write from its journal: with the disc's lock held, the journal is
 * decoded, a write session opens the files it names, each is checked to be the file the journal
 * recorded, and its patches are restored before the journal is removed.
 */
#include "txn/recovery.h"

#include <sys/stat.h>

#include <cerrno>

#include "ifo/io_error.h"
#include "txn/journal.h"
#include "txn/write_session.h"

namespace txn {

bool recoverInterruptedWrite(const ifo::DiscSource& source, const DiscLock* held) {
    const std::string path = source.journalPath();
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return false;
        throw ifo::IoError::fromErrno(errno, path);
    }
    // Every writer holds the disc's lock while its journal exists; a journal whose lock is
    // free belongs to a write that was interrupted.
    std::optional<DiscLock> taken;
    // `taken` lives to the end of the function, so a lock taken here is held through the restore
    // and the journal's removal.
    if (!held) held = &taken.emplace(DiscLock::take(source));
    const std::optional<ifo::Bytes> bytes = readJournalFile(path);
    if (!bytes) return false;
    const std::optional<Journal> journal = decodeJournal(*bytes);
    if (!journal) {
        removeJournal(path);
        return false;
    }
    std::vector<std::string> names;
    for (const Journal::File& file : journal->files) names.push_back(file.name);
    WriteSession session = WriteSession::open(source, names, *held);
    for (std::size_t f = 0; f < journal->files.size(); ++f) {
        const ifo::FileIdentity now = session.file(f).identity();
        const ifo::FileIdentity& then = journal->files[f].identity;
        if (!now.sameFile(then) || now.offset != then.offset) {
            throw ifo::Error(kJournalOfOtherFiles, path);
        }
    }
    session.restore(journal->patches);
    // Removed only after the restore, so an interruption before this leaves the journal for the
    // next run.
    removeJournal(path);
    return true;
}

}  // namespace txn
