/*
 * Opens the files a write changes under the disc's lock and writes a batch of patches to them
 * through a journal. open refuses links, a name spelled twice, two names for one extent and any
 * other title set's information file that shares an extent with ours, then takes each writer lock
 * before reading every file's contents. apply records the bytes each patch replaces, makes the
 * journal before touching any file, applies and flushes, then removes the journal. On failure,
 * rollback puts the replaced bytes back in reverse order. restore does the same putting back for a
 * journal found at a later open.
 */
#include "txn/write_session.h"

#include <algorithm>
#include <cerrno>
#include <regex>

#include "ifo/checked_bytes.h"
#include "ifo/io_error.h"
#include "ifo/layout.h"
#include "txn/refusal.h"

namespace txn {

namespace {

bool sameExtent(const ifo::FileIdentity& a, const ifo::FileIdentity& b) {
    // Inside an image, files share one underlying file, so the offset is what tells two extents
    // apart.
    return a.sameFile(b) && a.offset == b.offset;
}

// The information files of any title set, and the Video Manager's.
bool isInformationFile(const std::string& name) {
    // regex_match must match the whole name, case aside, so VTS_01_0.IFO and video_ts.bup qualify
    // while vts_01_1.vob does not.
    static const std::regex pattern("(vts_[0-9][0-9]_0|video_ts)\\.(ifo|bup)", std::regex::icase);
    return std::regex_match(name, pattern);
}

ifo::ByteFile openForWrite(const ifo::DiscSource& source, const std::string& name) {
    std::vector<const ifo::DiscSource::Entry*> spellings = source.spellings(name);
    if (spellings.size() > 1) {
        // Sorting makes the message name the same two spellings whatever order the folder lists
        // them in.
        std::sort(spellings.begin(), spellings.end(),
                  [](const auto* a, const auto* b) { return a->name < b->name; });
        throw WriteRefused(kRefuseTwoSpellings + spellings[0]->name + " и " + spellings[1]->name,
                           source.displayPath(spellings[0]->name));
    }
    try {
        return ifo::ByteFile::open(source, name, ifo::ByteFile::Links::kRefuse);
    } catch (const ifo::IoError& e) {
        // Refusing links surfaces as this error code; only that code becomes a refusal, and other
        // I/O errors pass through unchanged.
        if (e.code() == std::errc::too_many_symbolic_link_levels) {
            throw WriteRefused(kRefuseLink, e.file());
        }
        throw;
    }
}

std::string causeText(const ifo::Error& cause) {
    const std::string file = cause.file();
    // When there is no slash, find_last_of gives npos, and npos plus one wraps to 0, keeping the
    // whole name. For example, /d/VTS_01_0.IFO gives VTS_01_0.IFO followed by the message, and an
    // empty name gives the message alone.
    const std::string name = file.substr(file.find_last_of('/') + 1);
    return name.empty() ? cause.what() : name + ": " + cause.what();
}

}  // namespace

WriteSession WriteSession::open(const ifo::DiscSource& source,
                                const std::vector<std::string>& names, const DiscLock& lock) {
    WriteSession session;
    std::vector<ifo::FileIdentity> identities;
    // The lock's own file counts as held, so a member that is that file, or lies inside that
    // image, is not locked a second time.
    std::vector<ifo::FileIdentity> locked{lock.file().identity()};
    for (const std::string& name : names) {
        ifo::ByteFile file = openForWrite(source, name);
        const ifo::FileIdentity identity = file.identity();
        for (std::size_t i = 0; i < identities.size(); ++i) {
            if (sameExtent(identity, identities[i])) {
                throw WriteRefused(kRefuseAlias + file.path(), session.files_[i].path());
            }
        }
        // A file of an image shares the image's lock; a folder's files each have their own.
        bool lockedAlready = false;
        for (const ifo::FileIdentity& held : locked) lockedAlready |= identity.sameFile(held);
        if (!lockedAlready) {
            // A failed lock refuses the whole write at once instead of waiting for the other
            // writer.
            if (!file.tryLock()) throw WriteRefused(kRefuseBusy, file.path());
            locked.push_back(identity);
        }
        identities.push_back(identity);
        // Keeps the spelling the disc actually has, which the alias scan below compares entry
        // names against.
        session.names_.push_back(source.find(name).name);
        session.files_.push_back(std::move(file));
    }
    // Another title set's file that is one of these would change with them.
    for (const ifo::DiscSource::Entry& entry : source.entries()) {
        if (!isInformationFile(entry.name)) continue;
        bool ours = false;
        for (const std::string& name : session.names_) ours |= entry.name == name;
        if (ours) continue;
        const std::optional<ifo::FileIdentity> other = source.identity(entry.name);
        for (std::size_t i = 0; other && i < identities.size(); ++i) {
            if (sameExtent(*other, identities[i])) {
                throw WriteRefused(kRefuseAlias + source.displayPath(entry.name),
                                   session.files_[i].path());
            }
        }
    }
    // Contents are read only after every lock is held, so apply's patches start from bytes no
    // other writer can change.
    for (ifo::ByteFile& file : session.files_) session.contents_.push_back(file.readAll());
    return session;
}

std::vector<Journal::Patch> WriteSession::apply(const std::vector<Patch>& patches,
                                                const std::string& journalPath) {
    Journal journal;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        journal.files.push_back({names_[i], files_[i].identity()});
    }
    std::vector<ifo::Bytes> after = contents_;
    for (const Patch& patch : patches) {
        ifo::Bytes& bytes = after.at(patch.file);
        // Patches are checked against the contents as earlier patches left them, and a patch may
        // not grow a file. A bad patch is refused before the journal exists, so nothing is
        // written.
        if (patch.position + patch.bytes.size() > bytes.size()) {
            throw WriteRefused(ifo::kPointsOutside, files_[patch.file].path());
        }
        const auto from = bytes.begin() + static_cast<long>(patch.position);
        // Replaced bytes come from the running copy, so overlapping patches record what the
        // earlier patch wrote. Undoing them last first therefore ends at the original bytes.
        journal.patches.push_back({static_cast<std::uint32_t>(patch.file), patch.position,
                                   ifo::Bytes(from, from + static_cast<long>(patch.bytes.size()))});
        std::copy(patch.bytes.begin(), patch.bytes.end(), from);
    }

    try {
        writeJournal(journalPath, journal);
    } catch (const ifo::Error& cause) {
        // Nothing of the disc was written yet.
        throw WriteFailed(kFailedRestored + causeText(cause), cause.file());
    }
    std::size_t applied = 0;
    try {
        for (; applied < patches.size(); ++applied) {
            const Patch& patch = patches[applied];
            files_[patch.file].write(patch.position, patch.bytes.data(), patch.bytes.size());
        }
        for (ifo::ByteFile& file : files_) file.flush();
        removeJournal(journalPath);
    } catch (const ifo::Error& cause) {
        // The failing patch may be written in part: it is put back too.
        rollback(journal.patches, std::min(applied + 1, patches.size()), journalPath, cause);
    }
    // Reached only on success, since rollback always throws, so contents stay as they were after a
    // failure.
    contents_ = std::move(after);
    return std::move(journal.patches);
}

void WriteSession::rollback(const std::vector<Journal::Patch>& replaced, std::size_t applied,
                            const std::string& journalPath, const ifo::Error& cause) {
    try {
        // Counts down from applied, writing the last patch's replaced bytes first.
        for (std::size_t i = applied; i-- > 0;) {
            const Journal::Patch& patch = replaced[i];
            files_[patch.file].write(patch.position, patch.replaced.data(), patch.replaced.size());
        }
        for (ifo::ByteFile& file : files_) file.flush();
        removeJournal(journalPath);
    } catch (const ifo::Error&) {
        // If putting back or removing the journal fails, the journal stays for the next scan to
        // restore from, and the message says so.
        throw WriteFailed(kFailedJournalKept + causeText(cause), cause.file());
    }
    // Even a complete rollback is reported as a failure, with the files as they were.
    throw WriteFailed(kFailedRestored + causeText(cause), cause.file());
}

void WriteSession::restore(const std::vector<Journal::Patch>& patches) {
    for (std::size_t i = patches.size(); i-- > 0;) {
        const Journal::Patch& patch = patches[i];
        // at throws on a file index the session lacks. The journal is not touched here.
        files_.at(patch.file).write(patch.position, patch.replaced.data(), patch.replaced.size());
    }
    for (ifo::ByteFile& file : files_) file.flush();
}

}  // namespace txn
