#include "txn/transaction.h"

#include <algorithm>
#include <map>

#include "ifo/io_error.h"
#include "txn/record_codec.h"
#include "txn/refusal.h"

namespace txn {

namespace {

// Members up to this size are hashed whole for the undo record; a file whose length a write
// changes must be one of them.
constexpr std::uint64_t kHashedUpTo = 16 * 1024 * 1024;

std::string causeText(const ifo::Error& cause) {
    const std::string& file = cause.file();
    const std::string name = file.substr(file.find_last_of('/') + 1);
    return name.empty() ? cause.what() : name + ": " + cause.what();
}

}  // namespace

struct Session::State {
    Storage& storage;
    DiscPlace place;
    std::unique_ptr<Folder> folder;
    std::unique_ptr<StoredFile> lock;
    std::map<std::string, std::unique_ptr<StoredFile>> containers;

    // The container, opened once, never through a link.
    StoredFile& container(const std::string& name) {
        auto found = containers.find(name);
        if (found != containers.end()) return *found->second;
        try {
            return *containers.emplace(name, folder->open(name)).first->second;
        } catch (const ifo::IoError& e) {
            if (e.code() == std::errc::too_many_symbolic_link_levels)
                throw WriteRefused(code::kLink, kRefuseLink, e.file());
            throw;
        }
    }

    // A write may change the length of a whole file of a folder only, and to no more than the
    // folder allows.
    bool mayResize(const Member& member, const Resize& resize) const {
        const std::uint64_t longer = std::max(member.length, resize.length);
        return !place.image && member.container == member.name && member.offset == 0 &&
               longer <= std::min(place.longestFile, kHashedUpTo);
    }

    // Every member of `members` at its length before the write (or after it), with the bytes
    // it held (or is to hold): the changes first, the lengths then, as every change lies
    // inside both lengths.
    void writeAll(const Journal& journal, const std::vector<Member>& members, bool after) {
        for (const Change& change : journal.changes) {
            const Member& member = members[change.member];
            const ifo::Bytes& bytes = after ? change.after : change.before;
            container(member.container)
                .write(member.offset + change.position, bytes.data(), bytes.size());
        }
        for (const Resize& resize : journal.resizes) {
            const Member& member = members[resize.member];
            const std::uint64_t length = after ? resize.length : member.length;
            StoredFile& file = container(member.container);
            file.resize(length);
            if (length > resize.shorter(member))
                file.write(resize.shorter(member), resize.tail.data(), resize.tail.size());
        }
    }

    void flushAll(const Journal& journal, const std::vector<Member>& members) {
        std::vector<std::string> names;
        for (const Change& change : journal.changes)
            names.push_back(members[change.member].container);
        for (const Resize& resize : journal.resizes)
            names.push_back(members[resize.member].container);
        std::vector<std::string> flushed;
        for (const std::string& name : names) {
            if (std::find(flushed.begin(), flushed.end(), name) != flushed.end()) continue;
            container(name).flush();
            flushed.push_back(name);
        }
    }

    bool resized(const Journal& journal, std::size_t member) const {
        return std::any_of(journal.resizes.begin(), journal.resizes.end(),
                           [&](const Resize& resize) { return resize.member == member; });
    }

    // The journals that may belong to this disc, the one under its own name first.
    std::vector<std::string> journals() {
        std::vector<std::string> found;
        if (folder->stat(place.journal())) found.push_back(place.journal());
        if (!place.image) return found;
        // Beside an image: one left by a write through the image's former name.
        for (const std::string& name : folder->list()) {
            if (name != place.journal() && endsWith(name, "." + kJournalName))
                found.push_back(name);
        }
        return found;
    }

    // Whether a journal beside this image is its own. Under another name: only when the
    // journal's file is this image, renamed since, and its former name is gone or holds
    // another file; without a birth time nothing can tell, and the journal is left. Under
    // this name: unless another file of the folder is the journal's file, renamed since while
    // a new one took its name. A remount changes the device and a copy every identity, so
    // that neither decides alone.
    bool ownsJournal(const Journal& journal, bool underThisName) {
        const bool thisFile = lock->info().identity.sameFileAnywhere(journal.container);
        if (underThisName) return thisFile || !otherFileIs(journal.container);
        if (!thisFile || journal.members.empty()) return false;
        const std::optional<FileInfo> former = folder->stat(journal.members[0].container);
        return !former || !former->identity.sameFileAnywhere(journal.container);
    }
    bool otherFileIs(const ifo::FileIdentity& identity) {
        for (const std::string& name : folder->list()) {
            if (name == place.lockFile || endsWith(name, "." + kJournalName)) continue;
            const std::optional<FileInfo> info = folder->stat(name);
            if (info && info->identity.sameFileAnywhere(identity)) return true;
        }
        return false;
    }

    // Why the journal may not be used on this disc; empty when every member is a file of the
    // disc where the disc lays it out now, and every change lies inside its member.
    std::string rejectionOf(const Journal& journal) {
        if (!place.locate) return "диск не позволяет проверить журнал";
        if (journal.changes.empty() && journal.resizes.empty())
            return "в нём нет ни одного изменения";
        for (std::size_t m = 0; m < journal.members.size(); ++m) {
            const Member& member = journal.members[m];
            const std::optional<Member> located = place.locate(member.name);
            if (!located) return "он называет «" + member.name + "», а это не файл диска";
            // A file whose length the write changes may be left at either length, or between
            // them: that is checked against the file itself.
            Member expected = member;
            if (resized(journal, m)) expected.length = located->length;
            if (*located != expected) {
                return "файл «" + member.name + "» лежит на диске не там или не такой длины, " +
                       "как записано в журнале";
            }
        }
        for (const Change& change : journal.changes) {
            if (!insideMember(change, journal.members[change.member]))
                return "его изменение выходит за пределы файла";
        }
        for (const Resize& resize : journal.resizes) {
            if (!mayResize(journal.members[resize.member], resize))
                return "он меняет длину файла «" + journal.members[resize.member].name +
                       "», а её здесь менять нельзя";
        }
        return {};
    }

    JournalRefused notUsed(const std::string& journalName, const std::string& reason) {
        return JournalRefused(code::kJournalRefused, kJournalNotUsed + reason + kJournalLeft,
                              folder->path(journalName));
    }

    bool recover(UndoStore* store);
    void restore(const std::string& journalName, const Journal& journal, UndoStore* store);
    std::vector<std::string> warnings;
};

void Session::State::restore(const std::string& journalName, const Journal& journal,
                             UndoStore* store) {
    const auto mismatch = [&](const Member& member, std::uint64_t offset) {
        return JournalRefused(code::kJournalMismatch,
                              kJournalMismatch + std::to_string(offset) + kJournalMismatchEnd,
                              folder->path(member.container));
    };
    // A file whose length changes is between its two lengths, and beyond the shorter holds the
    // journal's tail, or the zeros of a grow whose bytes did not reach the disk.
    for (const Resize& resize : journal.resizes) {
        const Member& member = journal.members[resize.member];
        StoredFile& file = container(member.container);
        const std::uint64_t shorter = resize.shorter(member);
        const std::uint64_t size = file.info().size;
        if (size < shorter || size - shorter > resize.tail.size()) throw mismatch(member, size);
        ifo::Bytes now(static_cast<std::size_t>(size - shorter));
        file.read(shorter, now.data(), now.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != resize.tail[i] && now[i] != 0) throw mismatch(member, shorter + i);
        }
    }
    // Every changed byte must hold what the journal says it held or was to hold.
    for (const Change& change : journal.changes) {
        const Member& member = journal.members[change.member];
        ifo::Bytes now(change.before.size());
        container(member.container).read(member.offset + change.position, now.data(), now.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != change.before[i] && now[i] != change.after[i])
                throw mismatch(member, change.position + i);
        }
    }
    writeAll(journal, journal.members, false);
    flushAll(journal, journal.members);
    // The files are back: a record that cannot be dropped is a warning, and the next undo
    // finds its write undone already.
    if (store) {
        try {
            store->dropWrite(journal.id);
        } catch (const ifo::Error& e) {
            warnings.push_back(kRecordNotDroppedAfterRecovery + causeText(e));
        }
    }
    folder->remove(journalName);
    folder->flush();
}

bool Session::State::recover(UndoStore* store) {
    bool restored = false;
    for (const std::string& name : journals()) {
        const bool own = name == place.journal();
        const std::optional<Journal> journal = decodeJournal(readWhole(*folder, name));
        if (!journal) {
            // Ours are renamed into place whole: this one was damaged since. Beside an image,
            // one under another name may be another image's.
            if (own)
                throw JournalRefused(code::kJournalDamaged, kJournalDamaged, folder->path(name));
            continue;
        }
        if (place.image && !ownsJournal(*journal, own)) continue;
        Journal here = *journal;
        if (place.image) {
            for (Member& member : here.members) member.container = place.lockFile;
        }
        const std::string rejection = rejectionOf(here);
        if (!rejection.empty()) throw notUsed(name, rejection);
        restore(name, here, store);
        restored = true;
    }
    return restored;
}

Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}
Session::Session(Session&&) noexcept = default;
Session::~Session() = default;

const std::string& Session::folderPath() const { return state_->place.folder; }
const std::vector<std::string>& Session::recoveryWarnings() const { return state_->warnings; }

Session Session::open(Storage& storage, const DiscPlace& place, UndoStore* store) {
    auto state = std::make_unique<State>(State{storage, place, nullptr, nullptr, {}, {}});
    state->folder = storage.folder(place.folder);
    try {
        state->lock = state->folder->open(place.lockFile);
    } catch (const ifo::IoError& e) {
        if (e.code() == std::errc::too_many_symbolic_link_levels)
            throw WriteRefused(code::kLink, kRefuseLink, e.file());
        const std::vector<std::string> journals =
            ifo::isReadOnly(e) ? state->journals() : std::vector<std::string>{};
        if (!journals.empty())
            throw JournalRefused(code::kJournalReadOnly, kJournalOnReadOnly,
                                 state->folder->path(journals[0]));
        throw;
    }
    if (!state->lock->tryLock()) throw WriteRefused(code::kBusy, kRefuseBusy, state->lock->path());
    // A journal not yet renamed into place was made while no byte of the disc was written.
    if (state->folder->stat(place.temporaryJournal())) {
        state->folder->remove(place.temporaryJournal());
        state->folder->flush();
    }
    const bool recovered = state->recover(store);
    Session session(std::move(state));
    session.recovered_ = recovered;
    return session;
}

ifo::Bytes Session::read(const Member& member, std::uint64_t position, std::size_t count) {
    StoredFile& file = state_->container(member.container);
    const FileInfo info = file.info();
    if (info.links > 1) throw WriteRefused(code::kLinked, kRefuseLinked, file.path());
    if (member.offset > info.size || member.length > info.size - member.offset ||
        position > member.length || count > member.length - position) {
        throw ifo::IoError(ifo::RuntimeError::kReadBeyondEnd, file.path());
    }
    ifo::Bytes bytes(count);
    file.read(member.offset + position, bytes.data(), count);
    return bytes;
}

ifo::Bytes Session::read(const Member& member) {
    return read(member, 0, static_cast<std::size_t>(member.length));
}

Committed Session::commit(const std::vector<Member>& members, const std::vector<Change>& changes,
                          UndoStore* store, const std::string& disc,
                          const std::vector<Resize>& resizes) {
    Committed committed;
    if (changes.empty() && resizes.empty()) return committed;
    State& s = *state_;
    Journal journal{members, changes, s.lock->info().identity, WriteId::random(), resizes};

    // S2: the ranges hold what the plan was made from, and a file whose length changes is as
    // long as its member and holds the tail a shrink cuts off; small members are hashed whole
    // for the undo record, so that an undo over a file changed since is refused.
    UndoRecord record{disc, journal.id, {}, changes, resizes};
    for (const Member& member : members) record.files.push_back({member, false, 0, 0});
    for (const Change& change : changes) {
        if (read(members.at(change.member), change.position, change.before.size()) !=
            change.before) {
            throw WriteRefused(code::kStale, kRefuseStale,
                               s.folder->path(members[change.member].container));
        }
    }
    for (std::size_t r = 0; r < resizes.size(); ++r) {
        const Resize& resize = resizes[r];
        const std::vector<Resize> earlier(resizes.begin(), resizes.begin() + static_cast<long>(r));
        if (!resizeFits(resize, members, changes, earlier) ||
            !s.mayResize(members[resize.member], resize)) {
            throw WriteRefused(code::kResize, kRefuseResize,
                               s.folder->path(members.at(resize.member).container));
        }
        const Member& member = members[resize.member];
        const std::uint64_t shorter = resize.shorter(member);
        if (s.container(member.container).info().size != member.length ||
            (resize.length == shorter &&
             read(member, shorter, resize.tail.size()) != resize.tail)) {
            throw WriteRefused(code::kStale, kRefuseStale, s.folder->path(member.container));
        }
    }
    for (std::size_t m = 0; m < members.size(); ++m) {
        if (members[m].length > kHashedUpTo) continue;
        ifo::Bytes bytes = read(members[m]);
        UndoRecord::File& file = record.files[m];
        file.hashed = true;
        file.beforeHash = fnv1a(bytes.data(), bytes.size());
        for (const Change& change : changes) {
            if (change.member != m) continue;
            std::copy(change.after.begin(), change.after.end(),
                      bytes.begin() + static_cast<long>(change.position));
        }
        for (const Resize& resize : resizes) {
            if (resize.member != m) continue;
            bytes.resize(static_cast<std::size_t>(resize.shorter(members[m])));
            if (resize.length > members[m].length)
                bytes.insert(bytes.end(), resize.tail.begin(), resize.tail.end());
        }
        file.afterHash = fnv1a(bytes.data(), bytes.size());
    }
    // An undo store that cannot be read keeps no record; the write goes on.
    std::string recordName;
    if (store) {
        try {
            recordName = store->nextName(disc, journal.id);
        } catch (const ifo::Error& e) {
            committed.warnings.push_back(kUndoNotKept + causeText(e));
            store = nullptr;
        }
    }

    // S3: the journal durable, with its folder entry, whole under its name.
    const std::string temporary = s.place.temporaryJournal();
    try {
        const std::unique_ptr<StoredFile> file = s.folder->create(temporary);
        try {
            file->append(encodeJournal(journal));
            file->flush();
            file->close();
            s.folder->rename(temporary, s.place.journal());
            s.folder->flush();
        } catch (...) {
            s.folder->remove(temporary);
            s.folder->remove(s.place.journal());
            throw;
        }
    } catch (const ifo::Error& cause) {
        // Nothing of the disc was written yet.
        throw WriteFailed(code::kFailedRestored, kFailedRestored + causeText(cause), cause.file());
    }

    bool recorded = false;
    try {
        s.writeAll(journal, members, true);  // S4
        s.flushAll(journal, members);        // S5
        if (store) {                         // S6
            try {
                store->save(recordName, record);
                recorded = true;
            } catch (const ifo::Error& e) {
                committed.warnings.push_back(kUndoNotKept + causeText(e));
            }
        }
        s.folder->remove(s.place.journal());  // S7: the commit point
    } catch (const ifo::Error& cause) {
        // The failing change may be written in part: every change is put back.
        try {
            s.writeAll(journal, members, false);
            s.flushAll(journal, members);
            if (recorded) store->remove(recordName);
            s.folder->remove(s.place.journal());
        } catch (const ifo::Error&) {
            throw WriteFailed(code::kFailedJournalKept, kFailedJournalKept + causeText(cause),
                              cause.file());
        }
        // The files are back and flushed: a journal that a power cut brings back only puts
        // the same bytes back again, so a failing flush of its removal changes nothing.
        try {
            s.folder->flush();
        } catch (const ifo::Error&) {
        }
        throw WriteFailed(code::kFailedRestored, kFailedRestored + causeText(cause), cause.file());
    }

    // Done. Should the removal not reach the disk, a power cut brings the journal back and the
    // next open puts the files back as they were: whole either way.
    try {
        s.folder->flush();
    } catch (const ifo::Error& e) {
        committed.warnings.push_back(kFolderNotFlushed + causeText(e));
    }
    for (auto& [name, file] : s.containers) {
        try {
            file->close();
        } catch (const ifo::Error& e) {
            committed.warnings.push_back(kCloseFailed + causeText(e));
        }
    }
    s.containers.clear();
    return committed;
}

Recovery recoverInterruptedWrite(Storage& storage, const DiscPlace& place, UndoStore* store) {
    const std::unique_ptr<Folder> folder = storage.folder(place.folder);
    bool any = folder->stat(place.journal()) || folder->stat(place.temporaryJournal());
    if (!any && place.image) {
        for (const std::string& name : folder->list()) any |= endsWith(name, "." + kJournalName);
    }
    if (!any) return {};
    const Session session = Session::open(storage, place, store);
    return {session.recovered(), session.recoveryWarnings()};
}

}  // namespace txn
