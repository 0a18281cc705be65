/*
 * Builds the disc a power-cut test writes to, and sweeps cuts and I/O failures over the
 * transaction code. The original files are laid out either as separate files in a folder or inside
 * one image with filler between them, and changesTo and applied give the bytes a write turns them
 * into. runWrite and recover drive the real session and recovery on a PowerCutStorage, and
 * outcomeOf sorts how a run ended. Each sweep first counts a run's storage calls from its start
 * snapshot. Then, for every call number and reboot policy, it restores that snapshot, arms a cut
 * or an EIO at that call, runs, reboots, scans again and hands the disk to the sweep's check.
 */
#include "txn/power_cut_disc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "support/disc_builder.h"
#include "txn/refusal.h"

namespace power_cut {

using fixtures::PowerCut;
using fixtures::RebootPolicy;

namespace {

constexpr std::uint64_t kSector = PowerCutStorage::kSector;

// Byte i is seed + 7·i mod 256; e.g. seed 0x40 gives 40 47 4E, so neighbouring bytes always
// differ.
ifo::Bytes pattern(std::size_t count, std::uint8_t seed) {
    ifo::Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return bytes;
}

std::string cutAt(const Sweep& sweep, std::uint64_t n, const RebootPolicy& policy) {
    return sweep.name + ", cut at call " + std::to_string(n) + ", " + policy.name();
}

// Restoring first makes every count start from the same disk; the sweeps take the calls read
// afterwards as the number of calls one run makes.
std::uint64_t callsOf(PowerCutStorage& disk, const PowerCutStorage::Snapshot& start,
                      const std::function<void()>& run) {
    disk.restore(start);
    run();
    return disk.calls();
}

}  // namespace

// Names the disc: the image file's path for an image, else the VIDEO_TS folder. It keys commit's
// undo record and newestRecord's lookup.
std::string Layout::disc() const {
    return place.image ? place.folder + "/" + place.lockFile : place.folder;
}

// Members 0 and 1 get the same manager bytes, and members 2 and 3 the same title set bytes.
Files originalFiles() {
    fixtures::TitleSet titleSet;
    titleSet.hours = 0x01;
    titleSet.streams = {{"ru"}, {"en"}};
    const fixtures::Disc disc = fixtures::discWith({titleSet});
    const ifo::Bytes vmg = fixtures::vmgImage(disc);
    const ifo::Bytes vts = fixtures::vtsImage(titleSet);
    return {{kNames[0], vmg}, {kNames[1], vmg}, {kNames[2], vts}, {kNames[3], vts}};
}

namespace {

// The disc lays its files out as the layout has them.
void locateBy(Layout& layout) {
    // Captures a copy of the members, so the lambda must be made again whenever they change, as
    // renamedImage does; a name no member has yields nullopt.
    layout.place.locate = [members = layout.members](const std::string& name) {
        for (const txn::Member& member : members) {
            if (member.name == name) return std::optional<txn::Member>(member);
        }
        return std::optional<txn::Member>();
    };
}

}  // namespace

Layout layoutOf(bool image, const Files& files) {
    if (!image) {
        // Each member covers its whole file, from offset 0.
        Layout layout{"folder", {"/media/usb/MOVIE/VIDEO_TS", "VIDEO_TS.IFO", false, {}}, {}};
        for (const std::string& name : kNames) {
            layout.members.push_back({name, name, 0, files.at(name).size()});
        }
        locateBy(layout);
        return layout;
    }
    // The files sector-aligned in the image, with other bytes between them.
    Layout layout{"image", {"/media/usb", "movie.iso", true, {}}, {}};
    // The first member starts at sector 16, and each next one two sectors past the end of the one
    // before; e.g. a member of L bytes at 16·kSector puts the next at 18·kSector + L.
    std::uint64_t at = 16 * kSector;
    for (const std::string& name : kNames) {
        layout.members.push_back({name, "movie.iso", at, files.at(name).size()});
        at += files.at(name).size() + 2 * kSector;
    }
    locateBy(layout);
    return layout;
}

// Works on a copy; the container of every member follows the new name, and locate is rebound so it
// returns the renamed members.
Layout renamedImage(Layout layout, const std::string& name) {
    layout.place.lockFile = name;
    for (txn::Member& member : layout.members) member.container = name;
    locateBy(layout);
    return layout;
}

// Two changes per member, 30 bytes at 500 and 2 at 1030; `before` is read from `files`, so every
// file must hold at least 1032 bytes. The seed + m pattern makes each member's new bytes differ.
std::vector<txn::Change> changesTo(const Files& files, std::uint8_t seed) {
    std::vector<txn::Change> changes;
    for (std::uint32_t m = 0; m < kNames.size(); ++m) {
        const ifo::Bytes& bytes = files.at(kNames[m]);
        for (const auto& [position, count] : {std::pair<std::uint64_t, std::size_t>{500, 30},
                                              std::pair<std::uint64_t, std::size_t>{1030, 2}}) {
            const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(position);
            changes.push_back({m, position, ifo::Bytes(from, from + static_cast<long>(count)),
                               pattern(count, static_cast<std::uint8_t>(seed + m))});
        }
    }
    return changes;
}

// Writes each change's `after` over its member; `before` is not compared with what is there.
Files applied(Files files, const std::vector<txn::Change>& changes) {
    for (const txn::Change& change : changes) {
        std::copy(
            change.after.begin(), change.after.end(),
            files.at(kNames[change.member]).begin() + static_cast<std::ptrdiff_t>(change.position));
    }
    return files;
}

void putDisc(PowerCutStorage& disk, const Layout& layout, const Files& files) {
    if (!layout.place.image) {
        for (const std::string& name : kNames) {
            disk.put(layout.place.folder + "/" + name, files.at(name));
        }
        return;
    }
    const txn::Member& last = layout.members.back();
    // The image is filled with the 0x5A pattern, so the gaps and the 8-sector tail are not zeros,
    // and members are then copied over it. The size is taken from the last member, which layoutOf
    // places furthest.
    ifo::Bytes image = pattern(last.offset + last.length + 8 * kSector, 0x5A);
    for (const txn::Member& member : layout.members) {
        const ifo::Bytes& bytes = files.at(member.name);
        std::copy(bytes.begin(), bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(member.offset));
    }
    disk.put(layout.place.folder + "/" + layout.place.lockFile, image);
}

Files folderFiles(const PowerCutStorage& disk, const Layout& layout) {
    Files files;
    const std::string prefix = layout.place.folder + "/";
    for (const auto& [path, bytes] : disk.files()) {
        // A prefix test; any file in the folder counts, a journal beside the image included.
        if (path.rfind(prefix, 0) == 0) files[path.substr(prefix.size())] = bytes;
    }
    return files;
}

// A scratch storage gives exactly the files the folder would hold for `files`, to compare with
// folderFiles of the disk under test.
Files folderHolding(const Layout& layout, const Files& files) {
    PowerCutStorage disk;
    putDisc(disk, layout, files);
    return folderFiles(disk, layout);
}

// When `before` equals `after`, kBefore wins.
State stateOf(const Files& now, const Files& before, const Files& after) {
    if (now == before) return State::kBefore;
    return now == after ? State::kAfter : State::kNeither;
}

// Lists files matching neither side, new files such as a journal among them, then files of
// `before` that are gone.
std::string differences(const Files& now, const Files& before, const Files& after) {
    std::string text;
    for (const auto& [name, bytes] : now) {
        const bool was = before.count(name) && before.at(name) == bytes;
        const bool becomes = after.count(name) && after.at(name) == bytes;
        if (!was && !becomes) text += " " + name;
    }
    for (const auto& [name, bytes] : before) {
        if (!now.count(name)) text += " (" + name + " missing)";
    }
    return text;
}

std::string text(Reported reported) {
    switch (reported) {
        case Reported::kCut:
            return "cut";
        case Reported::kDone:
            return "done";
        case Reported::kDoneWithWarnings:
            return "done, with warnings";
        case Reported::kAlreadyUndone:
            return "already undone";
        case Reported::kRestored:
            return "failed, restored";
        case Reported::kJournalKept:
            return "failed, journal kept";
        case Reported::kRefused:
            return "refused";
    }
    return {};
}

// How the run ended: PowerCut becomes kCut. A WriteFailed becomes kRestored when its message
// starts with kFailedRestored, otherwise kJournalKept. Any other ifo::Error becomes kRefused.
// Other exceptions pass through.
Outcome outcomeOf(const std::function<std::vector<std::string>()>& run) {
    Outcome outcome;
    try {
        const std::vector<std::string> warnings = run();
        for (const std::string& warning : warnings) outcome.message += warning + "; ";
        outcome.reported = warnings.empty() ? Reported::kDone : Reported::kDoneWithWarnings;
    } catch (const PowerCut&) {
        outcome.reported = Reported::kCut;
    } catch (const txn::WriteFailed& e) {
        outcome.message = e.what();
        outcome.reported = outcome.message.rfind(txn::kFailedRestored, 0) == 0
                               ? Reported::kRestored
                               : Reported::kJournalKept;
    } catch (const ifo::Error& e) {
        outcome.message = e.what();
        outcome.reported = Reported::kRefused;
    }
    return outcome;
}

Outcome runWrite(PowerCutStorage& disk, const Layout& layout,
                 const std::vector<txn::Change>& changes) {
    return outcomeOf([&] {
        // Store and session are made anew for each run, so only the storage carries state from one
        // run to the next.
        txn::UndoStore store(disk, kStateRoot);
        txn::Session session = txn::Session::open(disk, layout.place, &store);
        return session.commit(layout.members, changes, &store, layout.disc()).warnings;
    });
}

// A failed recovery is reported as a test failure instead of thrown, so the sweep's check still
// runs and names where it happened.
void recover(PowerCutStorage& disk, const Layout& layout) {
    txn::UndoStore store(disk, kStateRoot);
    try {
        txn::recoverInterruptedWrite(disk, layout.place, &store);
    } catch (const ifo::Error& e) {
        ADD_FAILURE() << "the recovery failed: " << e.what() << " (" << e.file() << ")";
    }
}

std::optional<std::pair<std::string, txn::UndoRecord>> newestRecord(PowerCutStorage& disk,
                                                                    const Layout& layout) {
    const PowerCutStorage::Snapshot now = disk.snapshot();
    txn::UndoStore store(disk, kStateRoot);
    auto found = store.last(layout.disc());
    // Putting the snapshot back leaves the disk as it was before the store read it.
    disk.restore(now);
    return found;
}

// The uncut run must report done, and its call count bounds the sweep. Call calls + 1 is never
// reached, so that last pass checks a finished write under every policy.
void sweepCuts(PowerCutStorage& disk, const Sweep& sweep) {
    const std::uint64_t calls = callsOf(disk, sweep.start, [&] {
        ASSERT_EQ(sweep.run(disk).reported, Reported::kDone) << sweep.name << " without a cut";
    });
    // A run of ten calls or fewer would leave too few cut points to test.
    ASSERT_GT(calls, 10u);
    for (std::uint64_t n = 1; n <= calls + 1; ++n) {
        for (const RebootPolicy& policy : fixtures::sweepPolicies()) {
            const std::string where = cutAt(sweep, n, policy);
            disk.restore(sweep.start);
            disk.cutAfter(n);
            const Outcome outcome = sweep.run(disk);
            // Any cut within the run's calls must surface as kCut and nothing else.
            ASSERT_EQ(outcome.reported, n <= calls ? Reported::kCut : Reported::kDone) << where;
            disk.reboot(policy);
            sweep.scanNext(disk);
            sweep.check(disk, outcome, true, where);
            // Stops at the first failure so one fault is not reported for every later cut.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Cuts the write, then cuts the recovery scan that follows at each of its calls, and checks what a
// second scan leaves.
void sweepRecoveryCuts(PowerCutStorage& disk, const Sweep& sweep) {
    const std::uint64_t calls = callsOf(disk, sweep.start, [&] { sweep.run(disk); });
    // Many cuts leave the same disk; the recovery of each is swept once.
    std::set<std::pair<std::map<std::string, ifo::Bytes>, std::vector<std::string>>> seen;
    std::uint64_t interrupted = 0;
    for (std::uint64_t n = 1; n <= calls; ++n) {
        for (const RebootPolicy& first : fixtures::sweepPolicies()) {
            disk.restore(sweep.start);
            disk.cutAfter(n);
            const Outcome outcome = sweep.run(disk);
            disk.reboot(first);
            // Disks equal in files and folders after the first reboot are recovered only once.
            if (!seen.insert({disk.files(), disk.folders()}).second) continue;
            const PowerCutStorage::Snapshot cut = disk.snapshot();
            const std::uint64_t recoveryCalls = callsOf(disk, cut, [&] { sweep.scanNext(disk); });
            // A scan that finds no journal makes a call or two; there is little to cut then.
            interrupted += recoveryCalls > 3;
            for (std::uint64_t m = 1; m <= recoveryCalls + 1; ++m) {
                for (const RebootPolicy& second : fixtures::sweepPolicies()) {
                    const std::string where = cutAt(sweep, n, first) + ", recovery cut at call " +
                                              std::to_string(m) + ", " + second.name();
                    disk.restore(cut);
                    disk.cutAfter(m);
                    // Within the scan's calls the cut must throw PowerCut; at recoveryCalls + 1
                    // the scan runs to its end.
                    if (m <= recoveryCalls) {
                        EXPECT_THROW(sweep.scanNext(disk), PowerCut) << where;
                    } else {
                        sweep.scanNext(disk);
                    }
                    disk.reboot(second);
                    sweep.scanNext(disk);
                    sweep.check(disk, outcome, true, where);
                    if (::testing::Test::HasFailure()) return;
                }
            }
        }
    }
    EXPECT_GT(interrupted, 0u) << sweep.name << ": no cut left a journal to recover";
}

void sweepFailures(PowerCutStorage& disk, const Sweep& sweep) {
    const std::uint64_t calls = callsOf(disk, sweep.start, [&] { sweep.run(disk); });
    for (std::uint64_t n = 1; n <= calls; ++n) {
        for (const RebootPolicy& policy : fixtures::sweepPolicies()) {
            disk.restore(sweep.start);
            // An EIO instead of a cut: the run continues and reports, so the disk is checked both
            // as the failed run left it and after a reboot and scan.
            disk.failAt(n, EIO);
            const Outcome outcome = sweep.run(disk);
            const std::string where = sweep.name + ", EIO at call " + std::to_string(n) + ": " +
                                      text(outcome.reported) + " " + outcome.message;
            sweep.check(disk, outcome, false, where);
            disk.reboot(policy);
            sweep.scanNext(disk);
            sweep.check(disk, outcome, true, where + ", then " + policy.name());
            if (::testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace power_cut
