/*
 * Simulates a disk that can lose power, behind the txn::Folder and txn::StoredFile interfaces. A
 * Machine holds inodes and folders; each has a current state that calls see, a durable state that
 * flushes set, and the writes or entry changes made since the last flush. Every handle call first
 * passes PowerCutStorage::enter, which counts it and, at a chosen count, cuts the power or fails
 * with an errno. reboot replays each pending list under a RebootPolicy, keeping, dropping or
 * tearing at sector boundaries, and forgets what no durable entry reaches. Each reboot or restore
 * starts a new boot, and handles from an earlier one throw PowerCut.
 */
#include "support/power_cut_storage.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <stdexcept>
#include <utility>

#include "ifo/io_error.h"

namespace fixtures {

namespace {

// The root folder's id. Every other folder and every file gets an id from kRoot + 1 up.
constexpr std::uint64_t kRoot = 1;

// Empty parts and "." are skipped, so "/a//./b/" gives {"a", "b"}. The loop runs while start <=
// size so the part after the last slash is taken; after it, start becomes size + 1 and the loop
// ends.
std::vector<std::string> components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Rebuilds the path of the first `count` parts, so parts {"a", "b"} with count 1 give "/a", and
// count 0 gives "/".
std::string joined(const std::vector<std::string>& parts, std::size_t count) {
    std::string path;
    for (std::size_t i = 0; i < count; ++i) path += "/" + parts[i];
    return path.empty() ? "/" : path;
}

// An empty name stands for the folder itself; under the root the leading "/" is not doubled.
std::string child(const std::string& folder, const std::string& name) {
    if (name.empty()) return folder;
    return (folder == "/" ? "" : folder) + "/" + name;
}

}  // namespace

// The four named policies print their short name; any other mix is spelt out with its enum values
// and seed.
std::string RebootPolicy::name() const {
    if (writes == Writes::kDrop && entries == Entries::kLose) return "drop-all";
    if (writes == Writes::kKeep && entries == Entries::kKeep) return "keep-all";
    if (writes == Writes::kTearLast && entries == Entries::kKeep) return "tear-last";
    if (writes == Writes::kRandom && entries == Entries::kRandom) {
        return "random-" + std::to_string(seed);
    }
    return "writes " + std::to_string(static_cast<int>(writes)) + ", entries " +
           std::to_string(static_cast<int>(entries)) + ", seed " + std::to_string(seed);
}

std::vector<RebootPolicy> sweepPolicies() {
    return {kDropAll, kKeepAll, kTearLast, kRandom(1), kRandom(2), kRandom(3)};
}

// ---- The disk's state --------------------------------------------------------------------

struct PowerCutStorage::Machine {
    // A write of `bytes` at `position`, or, when `resize`, the file cut or grown to
    // `position` bytes.
    struct Write {
        // For a resize this is the new length, not a position.
        std::uint64_t position;
        ifo::Bytes bytes;
        bool resize = false;
    };
    struct Inode {
        ifo::Bytes durable;
        ifo::Bytes current;
        std::vector<Write> pending;  // since the last flush, in order
        // Ticks of the Machine's clock, not real time.
        std::int64_t modified = 0;
        std::int64_t born = 0;
    };
    struct Entry {
        bool folder = false;
        std::uint64_t id = 0;
        // Used by applyTo to check that a name still holds this very entry.
        bool operator==(const Entry&) const = default;
    };
    using Entries = std::map<std::string, Entry>;
    // One change of a folder's entries: `entry` added under `name`, removed from it, or
    // renamed from `from` to `name`.
    struct Change {
        enum class Kind { kAdd, kRemove, kRename } kind;
        std::string name;
        Entry entry;
        std::string from;

        // Removals and renames drop the old name only when it still holds the change's own entry.
        // A replay that kept some changes and lost others therefore never removes an entry the
        // change did not refer to. A rename still adds `name` even when `from` is gone.
        void applyTo(Entries& entries) const {
            auto matches = [&](const std::string& key) {
                const auto found = entries.find(key);
                return found != entries.end() && found->second == entry;
            };
            switch (kind) {
                case Kind::kAdd:
                    entries[name] = entry;
                    break;
                case Kind::kRemove:
                    if (matches(name)) entries.erase(name);
                    break;
                case Kind::kRename:
                    if (matches(from)) entries.erase(from);
                    entries[name] = entry;
                    break;
            }
        }
    };
    struct FolderNode {
        Entries durable;
        Entries current;
        std::vector<Change> pending;  // since the last flush, in order
    };

    std::map<std::uint64_t, Inode> inodes;
    // The root exists from the start with no entries.
    std::map<std::uint64_t, FolderNode> folders{{kRoot, {}}};
    std::uint64_t nextId = kRoot + 1;
    // Reported as each file's device; remount bumps it, so identities taken before differ
    // afterwards.
    std::uint64_t device = 1;

    // As ext4 does, the lowest inode number no file or folder holds, a removed one's included
    // once nothing reaches it; its birth time is new.
    std::uint64_t allocate() {
        // Example: with ids 2, 3 and 4 taken and 3 dropped by dropUnreachable, the next call
        // returns 3. nextId only grows when no lower id is free.
        for (std::uint64_t id = kRoot + 1; id < nextId; ++id) {
            if (!inodes.count(id) && !folders.count(id)) return id;
        }
        return nextId++;
    }
    // One counter for births and modifications, raised before each stamp, so no two stamps are
    // equal.
    std::int64_t clock = 0;

    Inode& inode(std::uint64_t id) { return inodes.at(id); }
    FolderNode& folderNode(std::uint64_t id) { return folders.at(id); }

    // The change takes effect at once for callers and also waits in pending, where a reboot may
    // keep or lose it.
    void change(std::uint64_t folder, Change change) {
        FolderNode& node = folderNode(folder);
        change.applyTo(node.current);
        node.pending.push_back(std::move(change));
    }
    static void flush(FolderNode& node) {
        node.durable = node.current;
        node.pending.clear();
    }
    // Makes the file's bytes durable but not its entry in any folder; that needs the folder's own
    // flush.
    static void flush(Inode& inode) {
        inode.durable = inode.current;
        inode.pending.clear();
    }

    // The new folder's entry in `parent` is pending only; both callers here flush the parent
    // straight after.
    std::uint64_t makeFolder(std::uint64_t parent, const std::string& name) {
        const std::uint64_t id = allocate();
        folders[id];
        change(parent, {Change::Kind::kAdd, name, {true, id}, {}});
        return id;
    }

    // The folder at `parts` in the entries `current` or durable ones; nothing when missing.
    std::optional<std::uint64_t> findFolder(const std::vector<std::string>& parts,
                                            std::size_t count, bool current) const {
        std::uint64_t id = kRoot;
        for (std::size_t i = 0; i < count; ++i) {
            const FolderNode& node = folders.at(id);
            const Entries& entries = current ? node.current : node.durable;
            const auto found = entries.find(parts[i]);
            if (found == entries.end() || !found->second.folder) return std::nullopt;
            id = found->second.id;
        }
        return id;
    }

    // Counts file entries in every folder's current state that name this inode, so a name removed
    // but not yet flushed no longer counts.
    std::uint64_t links(std::uint64_t inodeId) const {
        std::uint64_t count = 0;
        for (const auto& [id, node] : folders) {
            for (const auto& [name, entry] : node.current) {
                count += !entry.folder && entry.id == inodeId;
            }
        }
        return count;
    }

    void collect(std::uint64_t folder, const std::string& path,
                 std::map<std::string, ifo::Bytes>* files,
                 std::vector<std::string>* folderPaths) const {
        // Folders are visited in name order, and each path is built with child, so an entry of the
        // root comes out as "/name".
        for (const auto& [name, entry] : folders.at(folder).current) {
            if (entry.folder) {
                if (folderPaths) folderPaths->push_back(child(path, name));
                collect(entry.id, child(path, name), files, folderPaths);
            } else if (files) {
                (*files)[child(path, name)] = inodes.at(entry.id).current;
            }
        }
    }

    // Drops what no durable entry reaches any more.
    void dropUnreachable() {
        // Runs after a reboot, when current equals durable, and walks from the root through
        // durable entries. Inodes and folders left out are forgotten, even while a handle still
        // names them, and allocate may hand their ids out again.
        std::map<std::uint64_t, Inode> keptInodes;
        std::map<std::uint64_t, FolderNode> keptFolders;
        std::vector<std::uint64_t> todo{kRoot};
        while (!todo.empty()) {
            const std::uint64_t id = todo.back();
            todo.pop_back();
            if (keptFolders.count(id)) continue;
            keptFolders[id] = folders.at(id);
            for (const auto& [name, entry] : folders.at(id).durable) {
                if (entry.folder) {
                    todo.push_back(entry.id);
                } else {
                    keptInodes[entry.id] = inodes.at(entry.id);
                }
            }
        }
        inodes = std::move(keptInodes);
        folders = std::move(keptFolders);
    }
};

namespace {

using Machine = PowerCutStorage::Machine;

// Zero-extension makes a kept write after a lost append leave zeros in the gap.
void writeInto(ifo::Bytes& disk, std::uint64_t position, const std::uint8_t* bytes,
               std::size_t count) {
    // A write that lands beyond the end, because an append before it was lost, leaves a
    // hole, which reads as zeros.
    if (disk.size() < position + count) disk.resize(position + count, 0);
    std::copy(bytes, bytes + count, disk.begin() + static_cast<std::ptrdiff_t>(position));
}

// The sector boundaries strictly inside a write.
std::vector<std::uint64_t> boundariesInside(const Machine::Write& write) {
    // A write from 1000 of 5000 bytes gives boundaries 2048 and 4096. A write of 2048 bytes from
    // 2048 gives none: its first candidate, 4096, is its end.
    std::vector<std::uint64_t> boundaries;
    const std::uint64_t end = write.position + write.bytes.size();
    for (std::uint64_t b =
             (write.position / PowerCutStorage::kSector + 1) * PowerCutStorage::kSector;
         b < end; b += PowerCutStorage::kSector) {
        boundaries.push_back(b);
    }
    return boundaries;
}

// Keeps the part of `write` from `begin` to `end` (file positions).
void keepPart(ifo::Bytes& disk, const Machine::Write& write, std::uint64_t begin,
              std::uint64_t end) {
    // `begin` and `end` are file positions, so the slice starts at begin - write.position in the
    // write's bytes.
    writeInto(disk, begin, write.bytes.data() + (begin - write.position), end - begin);
}

ifo::Bytes afterPowerCut(const Machine::Inode& inode, const RebootPolicy& policy,
                         std::mt19937& random) {
    using Writes = RebootPolicy::Writes;
    // Replay starts from the last flushed bytes and applies pending writes in the order they were
    // made.
    ifo::Bytes disk = inode.durable;
    for (std::size_t i = 0; i < inode.pending.size(); ++i) {
        const Machine::Write& write = inode.pending[i];
        if (write.resize) {
            // Kept whole or lost whole, as the file system's journal keeps an inode's size;
            // the last call is the one a tear loses.
            const bool kept =
                policy.writes == Writes::kKeep ||
                (policy.writes == Writes::kTearLast && i + 1 < inode.pending.size()) ||
                (policy.writes == Writes::kRandom &&
                 std::uniform_int_distribution<int>(0, 1)(random) == 1);
            if (kept) disk.resize(write.position, 0);
            continue;
        }
        const std::uint64_t end = write.position + write.bytes.size();
        const std::vector<std::uint64_t> boundaries = boundariesInside(write);
        switch (policy.writes) {
            case Writes::kDrop:
                break;
            case Writes::kKeep:
                keepPart(disk, write, write.position, end);
                break;
            // Every write but the last is kept. The last keeps only its bytes up to its first
            // sector boundary, and it is lost whole when it fits in one sector.
            case Writes::kTearLast:
                if (i + 1 < inode.pending.size()) {
                    keepPart(disk, write, write.position, end);
                } else if (!boundaries.empty()) {
                    keepPart(disk, write, write.position, boundaries.front());
                }
                break;
            case Writes::kRandom: {
                // 0 keeps the write, 1 loses it, and 2 tears it at a random inner boundary,
                // keeping either the head or the tail. A 2 with no boundary loses the write.
                const int choice = std::uniform_int_distribution<int>(0, 2)(random);
                if (choice == 0) keepPart(disk, write, write.position, end);
                if (choice != 2 || boundaries.empty()) break;
                const std::uint64_t at = boundaries[std::uniform_int_distribution<std::size_t>(
                    0, boundaries.size() - 1)(random)];
                if (std::uniform_int_distribution<int>(0, 1)(random) == 0) {
                    keepPart(disk, write, write.position, at);
                } else {
                    keepPart(disk, write, at, end);
                }
                break;
            }
        }
    }
    return disk;
}

Machine::Entries afterPowerCut(const Machine::FolderNode& node, const RebootPolicy& policy,
                               std::mt19937& random) {
    using Kind = RebootPolicy::Entries;
    // Each change is kept or lost whole, in order. Any policy but kKeep or kRandom loses them all.
    Machine::Entries entries = node.durable;
    for (const Machine::Change& change : node.pending) {
        const bool kept = policy.entries == Kind::kKeep ||
                          (policy.entries == Kind::kRandom &&
                           std::uniform_int_distribution<int>(0, 1)(random) == 1);
        if (kept) change.applyTo(entries);
    }
    return entries;
}

}  // namespace

// ---- Handles -----------------------------------------------------------------------------

class PowerCutStorage::File : public txn::StoredFile {
  public:
    // The handle remembers the boot it was made in, and takes a handle number that tryLock uses to
    // tell handles apart.
    File(PowerCutStorage& storage, std::uint64_t inode, std::string path)
        : storage_(storage),
          boot_(storage.boot_),
          handle_(storage.nextHandle_++),
          inode_(inode),
          path_(std::move(path)) {}
    ~File() override { release(); }

    txn::FileInfo info() override {
        Machine::Inode& node = live();
        txn::FileInfo info;
        info.identity = {
            storage_.machine_->device, inode_, node.current.size(), node.modified, 0, node.born};
        info.size = node.current.size();
        info.links = storage_.machine_->links(inode_);
        return info;
    }

    void read(std::uint64_t position, std::uint8_t* bytes, std::size_t count) override {
        const ifo::Bytes& current = live().current;
        // A read past the end fails whole; no partial copy is made.
        if (position + count > current.size()) {
            throw ifo::IoError(ifo::RuntimeError::kReadBeyondEnd, path_);
        }
        std::copy_n(current.begin() + static_cast<std::ptrdiff_t>(position), count, bytes);
    }

    void write(std::uint64_t position, const std::uint8_t* bytes, std::size_t count) override {
        Machine::Inode& node = live();
        // Writes may only overwrite existing bytes; growing the file takes append or resize.
        if (position + count > node.current.size()) throw ifo::IoError::fromErrno(EINVAL, path_);
        record(node, position, ifo::Bytes(bytes, bytes + count));
    }

    void append(const ifo::Bytes& bytes) override {
        Machine::Inode& node = live();
        record(node, node.current.size(), bytes);
    }

    // The resize is queued like a write, so a reboot keeps or loses the new length as one step.
    void resize(std::uint64_t length) override {
        Machine::Inode& node = live();
        node.current.resize(length, 0);
        node.pending.push_back({length, {}, true});
        node.modified = ++storage_.machine_->clock;
    }

    void flush() override { Machine::flush(live()); }

    // Locks are keyed by inode: a second handle to the same file is refused, while the holder gets
    // true again. Locks live until release, reboot or restore.
    bool tryLock() override {
        live();
        const auto [held, taken] = storage_.locks_.try_emplace(inode_, handle_);
        return taken || held->second == handle_;
    }

    // An error from live(), such as EBADF on a second close or an injected failure, still releases
    // before it is rethrown.
    void close() override {
        try {
            live();
        } catch (const ifo::IoError&) {
            // close() releases the descriptor even when it reports an error.
            release();
            throw;
        }
        release();
    }

    const std::string& path() const override { return path_; }

  private:
    // The call is counted before the closed check, so calls on a closed handle also advance the
    // count.
    Machine::Inode& live() {
        storage_.enter(boot_, path_);
        if (closed_) throw ifo::IoError::fromErrno(EBADF, path_);
        return storage_.machine_->inode(inode_);
    }

    void record(Machine::Inode& node, std::uint64_t position, ifo::Bytes bytes) {
        writeInto(node.current, position, bytes.data(), bytes.size());
        node.pending.push_back({position, std::move(bytes)});
        node.modified = ++storage_.machine_->clock;
    }

    // The lock is dropped only when this handle holds it.
    void release() {
        closed_ = true;
        const auto held = storage_.locks_.find(inode_);
        if (held != storage_.locks_.end() && held->second == handle_) storage_.locks_.erase(held);
    }

    PowerCutStorage& storage_;
    const std::uint64_t boot_;
    const std::uint64_t handle_;
    const std::uint64_t inode_;
    const std::string path_;
    bool closed_ = false;
};

class PowerCutStorage::Directory : public txn::Folder {
  public:
    Directory(PowerCutStorage& storage, std::uint64_t id, std::string path)
        : storage_(storage), boot_(storage.boot_), id_(id), path_(std::move(path)) {}

    // open and openToRead make the same handle, and either may write.
    std::unique_ptr<txn::StoredFile> open(const std::string& name) override {
        const Machine::Entry entry = existing(name);
        if (entry.folder) throw ifo::IoError::fromErrno(EISDIR, path(name));
        return std::make_unique<File>(storage_, entry.id, path(name));
    }
    std::unique_ptr<txn::StoredFile> openToRead(const std::string& name) override {
        return open(name);
    }

    std::unique_ptr<txn::StoredFile> create(const std::string& name) override {
        Machine::FolderNode& node = enter(name);
        // Creating never replaces a name. The new entry is pending until this folder is flushed,
        // while the file's bytes need their own flush.
        if (node.current.count(name)) throw ifo::IoError::fromErrno(EEXIST, path(name));
        Machine& machine = *storage_.machine_;
        const std::uint64_t id = machine.allocate();
        machine.inodes[id].modified = machine.inodes[id].born = ++machine.clock;
        machine.change(id_, {Machine::Change::Kind::kAdd, name, {false, id}, {}});
        return std::make_unique<File>(storage_, id, path(name));
    }

    std::optional<txn::FileInfo> stat(const std::string& name) override {
        Machine::FolderNode& node = enter(name);
        const auto found = node.current.find(name);
        if (found == node.current.end()) return std::nullopt;
        const Machine::Entry entry = found->second;
        txn::FileInfo info;
        // A folder reports only its device and id; size, times and links are left at their
        // defaults.
        info.identity = {storage_.machine_->device, entry.id, 0, 0, 0, 0};
        if (!entry.folder) {
            const Machine::Inode& inode = storage_.machine_->inode(entry.id);
            info.size = info.identity.size = inode.current.size();
            info.identity.modifiedNs = inode.modified;
            info.identity.bornNs = inode.born;
            info.links = storage_.machine_->links(entry.id);
        }
        return info;
    }

    std::vector<std::string> list() override {
        std::vector<std::string> names;
        // Names come in sorted order, from the map.
        for (const auto& [name, entry] : enter({}).current) names.push_back(name);
        return names;
    }

    void rename(const std::string& from, const std::string& to) override {
        const Machine::Entry entry = existing(from);
        Machine& machine = *storage_.machine_;
        const Machine::Entries& current = machine.folderNode(id_).current;
        // Checked after existing(), so renaming a name onto itself still counts a call and still
        // fails when the name is missing.
        if (from == to) return;
        const auto replaced = current.find(to);
        if (replaced != current.end()) {
            const Machine::Entry old = replaced->second;
            // As rename(2) rules: a file may not replace a folder, a folder may not replace a
            // file, and only an empty folder may be replaced. An entry that is replaced is simply
            // overwritten.
            if (old.folder && !entry.folder) throw ifo::IoError::fromErrno(EISDIR, path(to));
            if (!old.folder && entry.folder) throw ifo::IoError::fromErrno(ENOTDIR, path(to));
            if (old.folder && !machine.folderNode(old.id).current.empty()) {
                throw ifo::IoError::fromErrno(ENOTEMPTY, path(to));
            }
        }
        machine.change(id_, {Machine::Change::Kind::kRename, to, entry, from});
    }

    bool remove(const std::string& name) override {
        Machine::FolderNode& node = enter(name);
        const auto found = node.current.find(name);
        if (found == node.current.end()) return false;
        const Machine::Entry entry = found->second;
        Machine& machine = *storage_.machine_;
        if (entry.folder && !machine.folderNode(entry.id).current.empty()) {
            throw ifo::IoError::fromErrno(ENOTEMPTY, path(name));
        }
        // Only the entry goes; the inode stays in the Machine, so open handles keep working until
        // a reboot forgets what nothing reaches.
        machine.change(id_, {Machine::Change::Kind::kRemove, name, entry, {}});
        return true;
    }

    // Makes this folder's entry changes durable, not the contents of its files.
    void flush() override { Machine::flush(enter({})); }

    std::unique_ptr<txn::Folder> subfolder(const std::string& name) override {
        Machine::FolderNode& node = enter(name);
        const auto found = node.current.find(name);
        if (found != node.current.end() && !found->second.folder) {
            throw ifo::IoError::fromErrno(ENOTDIR, path(name));
        }
        std::uint64_t id = 0;
        if (found != node.current.end()) {
            id = found->second.id;
        } else {
            Machine& machine = *storage_.machine_;
            id = machine.makeFolder(id_, name);
            // A folder made here is flushed into its parent at once, so it survives any later cut.
            Machine::flush(machine.folderNode(id_));
        }
        return std::make_unique<Directory>(storage_, id, path(name));
    }

    std::string path(const std::string& name = {}) const override { return child(path_, name); }

  private:
    // Names are entries of this folder, never paths, as the real storage has them.
    Machine::FolderNode& enter(const std::string& name) {
        // The call is counted before the name is checked, so a rejected name still uses up a call.
        storage_.enter(boot_, path(name));
        if (!name.empty() && !txn::isEntryName(name)) {
            throw ifo::IoError::fromErrno(EINVAL, path(name));
        }
        return storage_.machine_->folderNode(id_);
    }

    Machine::Entry existing(const std::string& name) {
        const Machine::Entries& current = enter(name).current;
        const auto found = current.find(name);
        if (found == current.end()) throw ifo::IoError::fromErrno(ENOENT, path(name));
        return found->second;
    }

    PowerCutStorage& storage_;
    const std::uint64_t boot_;
    const std::uint64_t id_;
    const std::string path_;
};

// ---- The storage -------------------------------------------------------------------------

PowerCutStorage::PowerCutStorage() : machine_(std::make_unique<Machine>()) {}
PowerCutStorage::~PowerCutStorage() = default;

void PowerCutStorage::enter(std::uint64_t boot, const std::string& path) {
    // Once the power is off, or for a handle from an earlier boot, every call throws PowerCut and
    // is not counted.
    if (off_ || boot != boot_) throw PowerCut{};
    ++calls_;
    // The counted call that reaches cutAt_ never happens. cutAfter(3) lets two calls run, and the
    // third turns the power off. With cutAt_ at 0 this never matches, since the count is at least
    // 1 here.
    if (calls_ == cutAt_) {
        off_ = true;
        throw PowerCut{};
    }
    // The injected failure hits that one call only; later calls run normally.
    if (calls_ == failAt_) throw ifo::IoError::fromErrno(failError_, path);
}

std::unique_ptr<txn::Folder> PowerCutStorage::folder(const std::string& path, bool make) {
    const std::vector<std::string> parts = components(path);
    // The whole path lookup counts as one call, checked before any folder is made.
    enter(boot_, joined(parts, parts.size()));
    Machine& machine = *machine_;
    std::uint64_t id = kRoot;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Machine::FolderNode& node = machine.folderNode(id);
        const auto found = node.current.find(parts[i]);
        if (found != node.current.end()) {
            if (!found->second.folder) {
                throw ifo::IoError::fromErrno(ENOTDIR, joined(parts, i + 1));
            }
            id = found->second.id;
            continue;
        }
        if (!make) throw ifo::IoError::fromErrno(ENOENT, joined(parts, i + 1));
        const std::uint64_t parent = id;
        id = machine.makeFolder(parent, parts[i]);
        // Each folder made on the way is flushed into its parent at once, like subfolder.
        Machine::flush(machine.folderNode(parent));
    }
    return std::make_unique<Directory>(*this, id, joined(parts, parts.size()));
}

// Setup for tests: no call is counted, and the bytes and any new entries are written straight into
// both current and durable state. Any pending writes of an existing file are cleared.
void PowerCutStorage::put(const std::string& path, const ifo::Bytes& bytes) {
    const std::vector<std::string> parts = components(path);
    if (parts.empty()) throw std::invalid_argument("put: no file name in " + path);
    Machine& machine = *machine_;
    std::uint64_t id = kRoot;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        Machine::FolderNode& node = machine.folderNode(id);
        const auto found = node.current.find(parts[i]);
        if (found == node.current.end()) {
            const std::uint64_t made = machine.allocate();
            machine.folders[made];
            machine.folderNode(id).current[parts[i]] = {true, made};
            machine.folderNode(id).durable[parts[i]] = {true, made};
            id = made;
        } else if (!found->second.folder) {
            throw std::invalid_argument("put: not a folder: " + joined(parts, i + 1));
        } else {
            id = found->second.id;
        }
    }
    Machine::FolderNode& node = machine.folderNode(id);
    const auto found = node.current.find(parts.back());
    std::uint64_t inode = 0;
    if (found == node.current.end()) {
        inode = machine.allocate();
        machine.inodes[inode];
        node.current[parts.back()] = {false, inode};
        node.durable[parts.back()] = {false, inode};
        // Only a new file gets a birth time; an existing one keeps its own and just gets a new
        // modification time.
        machine.inodes[inode].born = ++machine.clock;
    } else if (found->second.folder) {
        throw std::invalid_argument("put: a folder: " + path);
    } else {
        inode = found->second.id;
    }
    Machine::Inode& file = machine.inodes[inode];
    file.current = file.durable = bytes;
    file.pending.clear();
    file.modified = ++machine.clock;
}

std::optional<ifo::Bytes> PowerCutStorage::durableBytes(const std::string& path) const {
    const std::vector<std::string> parts = components(path);
    if (parts.empty()) return std::nullopt;
    // Only durable entries are followed, so a file created or renamed but not flushed is not
    // found. Empty paths, missing files and folders give nothing.
    const std::optional<std::uint64_t> folder =
        machine_->findFolder(parts, parts.size() - 1, false);
    if (!folder) return std::nullopt;
    const Machine::Entries& entries = machine_->folders.at(*folder).durable;
    const auto found = entries.find(parts.back());
    if (found == entries.end() || found->second.folder) return std::nullopt;
    return machine_->inodes.at(found->second.id).durable;
}

std::vector<std::string> PowerCutStorage::durableList(const std::string& path) const {
    const std::vector<std::string> parts = components(path);
    // An empty list when the folder is missing from the durable entries.
    const std::optional<std::uint64_t> folder = machine_->findFolder(parts, parts.size(), false);
    std::vector<std::string> names;
    if (!folder) return names;
    for (const auto& [name, entry] : machine_->folders.at(*folder).durable) names.push_back(name);
    return names;
}

// Both files and folders report what callers see now, pending changes included.
std::map<std::string, ifo::Bytes> PowerCutStorage::files() const {
    std::map<std::string, ifo::Bytes> files;
    machine_->collect(kRoot, "/", &files, nullptr);
    return files;
}

std::vector<std::string> PowerCutStorage::folders() const {
    std::vector<std::string> folders;
    machine_->collect(kRoot, "/", nullptr, &folders);
    return folders;
}

PowerCutStorage::Snapshot PowerCutStorage::snapshot() const {
    // A deep copy, since the Machine holds only values.
    return {std::make_shared<const Machine>(*machine_)};
}

void PowerCutStorage::restore(const Snapshot& snapshot) {
    // Restoring starts a new boot, like a reboot: handles from before throw PowerCut, and locks
    // and call counts start afresh.
    machine_ = std::make_unique<Machine>(*snapshot.machine);
    ++boot_;
    locks_.clear();
    off_ = false;
    calls_ = cutAt_ = failAt_ = 0;
}

void PowerCutStorage::cutAfter(std::uint64_t n) { cutAt_ = n; }

void PowerCutStorage::failAt(std::uint64_t n, int error) {
    failAt_ = n;
    failError_ = error;
}

void PowerCutStorage::reboot(const RebootPolicy& policy) {
    // One generator per reboot, drawn in inode id order and then folder id order, so a seed always
    // gives the same outcome. Inodes with nothing pending take no draws.
    std::mt19937 random(policy.seed);
    Machine& machine = *machine_;
    for (auto& [id, inode] : machine.inodes) {
        if (inode.pending.empty()) continue;
        inode.current = inode.durable = afterPowerCut(inode, policy, random);
        inode.pending.clear();
    }
    for (auto& [id, node] : machine.folders) {
        node.current = node.durable = afterPowerCut(node, policy, random);
        node.pending.clear();
    }
    // Forgetting runs after both replays, so an inode whose creating entry was lost, or whose last
    // name was removed, goes away.
    machine.dropUnreachable();
    ++boot_;
    locks_.clear();
    off_ = false;
    calls_ = cutAt_ = failAt_ = 0;
}

// Keeps every pending write and change, then changes the device number, so identities taken before
// the remount no longer match.
void PowerCutStorage::remount() {
    reboot(kKeepAll);
    ++machine_->device;
}

}  // namespace fixtures
