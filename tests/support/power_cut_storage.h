#pragma once

// A simulated disk under the transaction's file calls, in memory, that can lose power at any
// call. A killed process keeps the page cache; a power cut does not: what was written but not
// flushed, and folder entries made but not flushed in their folder, may or may not be on the
// disk afterwards, and a write may be torn at a sector boundary.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ifo/bytes.h"
#include "txn/storage.h"

namespace fixtures {

// Thrown by the call at which the power goes, and by every later call until the reboot. Not
// an std::exception, so that no handler of the code under test can take it for a failed call.
struct PowerCut {};

// What a reboot keeps of what was not flushed.
struct RebootPolicy {
    enum class Writes { kDrop, kKeep, kTearLast, kRandom };
    enum class Entries { kLose, kKeep, kRandom };
    Writes writes;
    Entries entries;
    std::uint32_t seed = 0;

    std::string name() const;
};

// Nothing unflushed survives.
inline constexpr RebootPolicy kDropAll{RebootPolicy::Writes::kDrop, RebootPolicy::Entries::kLose};
// Everything survives, as after a killed process.
inline constexpr RebootPolicy kKeepAll{RebootPolicy::Writes::kKeep, RebootPolicy::Entries::kKeep};
// Folder entries survive, and every file's unflushed writes but the last, which keeps only
// up to its first sector boundary (nothing when it lies inside one sector).
inline constexpr RebootPolicy kTearLast{RebootPolicy::Writes::kTearLast,
                                        RebootPolicy::Entries::kKeep};
// Each unflushed write kept, dropped or torn (its part before or after a sector boundary
// kept), each unflushed entry change kept or lost, drawn from `seed`.
constexpr RebootPolicy kRandom(std::uint32_t seed) {
    return {RebootPolicy::Writes::kRandom, RebootPolicy::Entries::kRandom, seed};
}
// The policies a sweep tries at every cut.
std::vector<RebootPolicy> sweepPolicies();

class PowerCutStorage : public txn::Storage {
  public:
    static constexpr std::size_t kSector = 512;

    PowerCutStorage();
    ~PowerCutStorage() override;
    PowerCutStorage(const PowerCutStorage&) = delete;
    PowerCutStorage& operator=(const PowerCutStorage&) = delete;

    std::unique_ptr<txn::Folder> folder(const std::string& path, bool make = false) override;

    // A file (and its folders) as already on the disk, made or replaced; counts as no call.
    void put(const std::string& path, const ifo::Bytes& bytes);
    // What the disk holds under `path`, or in the folder `path`, as a reboot now would find
    // it if nothing unflushed survived. Nothing, or no names, when there is no such entry.
    std::optional<ifo::Bytes> durableBytes(const std::string& path) const;
    std::vector<std::string> durableList(const std::string& path) const;
    // Every file a reader sees now, by path, and every folder.
    std::map<std::string, ifo::Bytes> files() const;
    std::vector<std::string> folders() const;

    // The whole machine, to run from the same state again.
    struct Snapshot;
    Snapshot snapshot() const;
    // Back to `snapshot`, as after a reboot: every handle dead, every lock free, the count
    // of calls at zero.
    void restore(const Snapshot& snapshot);

    // Every call of a Storage, Folder or StoredFile method but path() counts, reads, stats
    // and closes included; from zero at construction, reboot and restore.
    std::uint64_t calls() const { return calls_; }
    // Call n (counted as calls() counts) does not happen: the power goes, and it throws
    // PowerCut, as does every later call.
    void cutAfter(std::uint64_t n);
    // Call n does not happen and throws IoError with `error`, naming the file; later calls
    // run.
    void failAt(std::uint64_t n, int error);
    bool poweredOff() const { return off_; }

    // The power comes back: the disk holds what `policy` keeps of what was not flushed, and
    // that is what every new handle sees. Handles from before are dead (calls on them throw
    // PowerCut), locks are free, nothing is armed and calls() is zero.
    void reboot(const RebootPolicy& policy);
    // The disk unplugged after a killed run and plugged back: everything written is kept, as
    // after a clean unmount, every handle is dead and the device number is another.
    void remount();

    // The disk's files and folders, each with what is durable and what is not yet.
    struct Machine;

  private:
    class File;
    class Directory;

    // Counts a call; throws PowerCut when the power is (or goes) off, IoError when the call
    // is the one to fail, and PowerCut for a handle of an earlier boot.
    void enter(std::uint64_t boot, const std::string& path);

    std::unique_ptr<Machine> machine_;
    std::uint64_t boot_ = 0;
    std::uint64_t calls_ = 0;
    std::uint64_t cutAt_ = 0;
    std::uint64_t failAt_ = 0;
    int failError_ = 0;
    bool off_ = false;
    std::uint64_t nextHandle_ = 1;
    std::map<std::uint64_t, std::uint64_t> locks_;  // inode → handle holding it
};

struct PowerCutStorage::Snapshot {
    std::shared_ptr<const Machine> machine;
};

}  // namespace fixtures
