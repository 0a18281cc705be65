#include "txn/transaction.h"

#include <algorithm>
#include <map>

#include "ifo/io_error.h"
#include "txn/record_codec.h"
#include "txn/refusal.h"

namespace txn {

namespace {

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
                throw WriteRefused(kRefuseLink, e.file());
            throw;
        }
    }

    void writeAll(const Journal& journal, const std::vector<Member>& members, bool after) {
        for (const Change& change : journal.changes) {
            const Member& member = members[change.member];
            const ifo::Bytes& bytes = after ? change.after : change.before;
            container(member.container)
                .write(member.offset + change.position, bytes.data(), bytes.size());
        }
    }

    void flushAll(const Journal& journal, const std::vector<Member>& members) {
        std::vector<std::string> flushed;
        for (const Change& change : journal.changes) {
            const std::string& name = members[change.member].container;
            if (std::find(flushed.begin(), flushed.end(), name) != flushed.end()) continue;
            container(name).flush();
            flushed.push_back(name);
        }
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

    // Whether a journal beside this image is its own. Under another name: the image was
    // renamed since, so the journal's file is this image and its former name is gone or holds
    // another file. Under this name: unless another file of the folder is the journal's file,
    // renamed since while a new one took its name. Identities alone do not decide, as a
    // remount or a copy changes them all.
    bool ownsJournal(const Journal& journal, bool underThisName) {
        const bool thisFile = lock->info().identity.sameFile(journal.container);
        if (underThisName) return thisFile || !otherFileIs(journal.container);
        if (!thisFile || journal.members.empty()) return false;
        const std::optional<FileInfo> former = folder->stat(journal.members[0].container);
        return !former || !former->identity.sameFile(journal.container);
    }
    bool otherFileIs(const ifo::FileIdentity& identity) {
        for (const std::string& name : folder->list()) {
            if (name == place.lockFile || endsWith(name, "." + kJournalName)) continue;
            const std::optional<FileInfo> info = folder->stat(name);
            if (info && info->identity.sameFile(identity)) return true;
        }
        return false;
    }

    bool recover(UndoStore* store);
    void restore(const std::string& journalName, Journal journal, UndoStore* store);
};

void Session::State::restore(const std::string& journalName, Journal journal, UndoStore* store) {
    // Every changed byte must hold what the journal says it held or was to hold.
    for (const Change& change : journal.changes) {
        const Member& member = journal.members[change.member];
        ifo::Bytes now(change.before.size());
        container(member.container).read(member.offset + change.position, now.data(), now.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            if (now[i] != change.before[i] && now[i] != change.after[i]) {
                throw ifo::Error(
                    kJournalMismatch + std::to_string(change.position + i) + kJournalMismatchEnd,
                    folder->path(member.container));
            }
        }
    }
    writeAll(journal, journal.members, false);
    flushAll(journal, journal.members);
    if (store && !journal.undoRecord.empty()) store->remove(journal.undoRecord);
    folder->remove(journalName);
    folder->flush();
}

bool Session::State::recover(UndoStore* store) {
    bool restored = false;
    for (const std::string& name : journals()) {
        const std::optional<Journal> journal = decodeJournal(readWhole(*folder, name));
        const bool own = name == place.journal();
        if (!journal) {
            // Torn: written while no change was. Only our own name is ours to remove.
            if (own) {
                folder->remove(name);
                folder->flush();
            }
            continue;
        }
        if (place.image && !ownsJournal(*journal, own)) continue;
        Journal here = *journal;
        if (place.image) {
            for (Member& member : here.members) member.container = place.lockFile;
        }
        restore(name, std::move(here), store);
        restored = true;
    }
    return restored;
}

Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}
Session::Session(Session&&) noexcept = default;
Session::~Session() = default;

const std::string& Session::folderPath() const { return state_->place.folder; }

Session Session::open(Storage& storage, const DiscPlace& place, UndoStore* store) {
    auto state = std::make_unique<State>(State{storage, place, nullptr, nullptr, {}});
    state->folder = storage.folder(place.folder);
    try {
        state->lock = state->folder->open(place.lockFile);
    } catch (const ifo::IoError& e) {
        if (e.code() == std::errc::too_many_symbolic_link_levels)
            throw WriteRefused(kRefuseLink, e.file());
        throw;
    }
    if (!state->lock->tryLock()) throw WriteRefused(kRefuseBusy, state->lock->path());
    const bool recovered = state->recover(store);
    Session session(std::move(state));
    session.recovered_ = recovered;
    return session;
}

ifo::Bytes Session::read(const Member& member, std::uint64_t position, std::size_t count) {
    StoredFile& file = state_->container(member.container);
    const FileInfo info = file.info();
    if (info.links > 1) throw WriteRefused(kRefuseLinked, file.path());
    if (member.offset + member.length > info.size || position + count > member.length) {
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
                          UndoStore* store, const std::string& disc) {
    Committed committed;
    if (changes.empty()) return committed;
    State& s = *state_;
    Journal journal{members, changes, s.lock->info().identity, {}};

    // S2: the ranges hold what the plan was made from; small members are hashed whole for the
    // undo record, so that an undo over a file changed since is refused.
    UndoRecord record{disc, {}, changes};
    for (const Member& member : members) record.files.push_back({member, false, 0, 0});
    for (const Change& change : changes) {
        if (read(members.at(change.member), change.position, change.before.size()) !=
            change.before) {
            throw WriteRefused(kRefuseStale, s.folder->path(members[change.member].container));
        }
    }
    constexpr std::uint64_t kHashedUpTo = 16 * 1024 * 1024;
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
        file.afterHash = fnv1a(bytes.data(), bytes.size());
    }
    // An undo store that cannot be read keeps no record; the write goes on.
    if (store) {
        try {
            journal.undoRecord = store->nextName(disc);
        } catch (const ifo::Error& e) {
            committed.warnings.push_back(kUndoNotKept + causeText(e));
            store = nullptr;
        }
    }

    // S3: the journal durable, with its folder entry.
    try {
        const std::unique_ptr<StoredFile> file = s.folder->create(s.place.journal());
        try {
            file->append(encodeJournal(journal));
            file->flush();
            file->close();
            s.folder->flush();
        } catch (...) {
            s.folder->remove(s.place.journal());
            throw;
        }
    } catch (const ifo::Error& cause) {
        // Nothing of the disc was written yet.
        throw WriteFailed(kFailedRestored + causeText(cause), cause.file());
    }

    bool recorded = false;
    try {
        s.writeAll(journal, members, true);  // S4
        s.flushAll(journal, members);        // S5
        if (store) {                         // S6
            try {
                store->save(journal.undoRecord, record);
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
            if (recorded) store->remove(journal.undoRecord);
            s.folder->remove(s.place.journal());
        } catch (const ifo::Error&) {
            throw WriteFailed(kFailedJournalKept + causeText(cause), cause.file());
        }
        // The files are back and flushed: a journal that a power cut brings back only puts
        // the same bytes back again, so a failing flush of its removal changes nothing.
        try {
            s.folder->flush();
        } catch (const ifo::Error&) {
        }
        throw WriteFailed(kFailedRestored + causeText(cause), cause.file());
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

bool recoverInterruptedWrite(Storage& storage, const DiscPlace& place, UndoStore* store) {
    const std::unique_ptr<Folder> folder = storage.folder(place.folder);
    bool any = folder->stat(place.journal()).has_value();
    if (!any && place.image) {
        for (const std::string& name : folder->list()) any |= endsWith(name, "." + kJournalName);
    }
    if (!any) return false;
    return Session::open(storage, place, store).recovered();
}

}  // namespace txn
