// The write's promise under a power cut at every one of its file calls: after the next scan's
// recovery the disc's four files are exactly as before the write or exactly as after it, and
// the undo records say the same. A killed process keeps what it wrote in the page cache; these
// runs lose, keep or tear everything that was not flushed, so a missing or misplaced flush
// shows.

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ifo/io_error.h"
#include "support/disc_builder.h"
#include "support/power_cut_storage.h"
#include "txn/refusal.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace {

using fixtures::PowerCut;
using fixtures::PowerCutStorage;
using fixtures::RebootPolicy;

const std::string kStateRoot = "/home/user/.local/state/trovik";

// The four information files of a write to title set 1, by name.
using Files = std::map<std::string, ifo::Bytes>;

// Where a disc lies on the simulated disk and how its files are laid out there.
struct Layout {
    std::string name;
    txn::DiscPlace place;
    std::vector<txn::Member> members;

    std::string disc() const {
        return place.image ? place.folder + "/" + place.lockFile : place.folder;
    }
};

const std::vector<std::string> kNames = {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO",
                                         "VTS_01_0.BUP"};

Files originalFiles() {
    fixtures::TitleSet titleSet;
    titleSet.hours = 0x01;
    titleSet.streams = {{"ru"}, {"en"}};
    const fixtures::Disc disc = fixtures::discWith({titleSet});
    const ifo::Bytes vmg = fixtures::vmgImage(disc);
    const ifo::Bytes vts = fixtures::vtsImage(titleSet);
    return {{kNames[0], vmg}, {kNames[1], vmg}, {kNames[2], vts}, {kNames[3], vts}};
}

// A folder disc: the files side by side, the lock on VIDEO_TS.IFO.
Layout folderLayout(const Files& files) {
    Layout layout{"folder", {"/media/usb/MOVIE/VIDEO_TS", "VIDEO_TS.IFO", false}, {}};
    for (const std::string& name : kNames) {
        layout.members.push_back({name, name, 0, files.at(name).size()});
    }
    return layout;
}

// An image: the files as extents of one container, sector-aligned, with other bytes between.
Layout imageLayout(const Files& files) {
    Layout layout{"image", {"/media/usb", "movie.iso", true}, {}};
    std::uint64_t at = 16 * PowerCutStorage::kSector;
    for (const std::string& name : kNames) {
        layout.members.push_back({name, "movie.iso", at, files.at(name).size()});
        at += files.at(name).size() + 2 * PowerCutStorage::kSector;
    }
    return layout;
}

ifo::Bytes pattern(std::size_t count, std::uint8_t seed) {
    ifo::Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(seed + 7 * i);
    return bytes;
}

// A write's changes to every member: one across a sector boundary, one inside a sector.
std::vector<txn::Change> changesTo(const Files& files, std::uint8_t seed) {
    std::vector<txn::Change> changes;
    for (std::uint32_t m = 0; m < kNames.size(); ++m) {
        const ifo::Bytes& bytes = files.at(kNames[m]);
        for (const auto& [position, count] : {std::pair<std::uint64_t, std::size_t>{500, 30},
                                              std::pair<std::uint64_t, std::size_t>{1030, 2}}) {
            txn::Change change{m, position, {}, pattern(count, seed + m)};
            change.before.assign(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                                 bytes.begin() + static_cast<std::ptrdiff_t>(position + count));
            changes.push_back(std::move(change));
        }
    }
    return changes;
}

Files applied(Files files, const std::vector<txn::Change>& changes) {
    for (const txn::Change& change : changes) {
        std::copy(
            change.after.begin(), change.after.end(),
            files.at(kNames[change.member]).begin() + static_cast<std::ptrdiff_t>(change.position));
    }
    return files;
}

// Puts the four files on the disk as `layout` lays them out.
void putDisc(PowerCutStorage& disk, const Layout& layout, const Files& files) {
    if (!layout.place.image) {
        for (const std::string& name : kNames) {
            disk.put(layout.place.folder + "/" + name, files.at(name));
        }
        return;
    }
    const txn::Member& last = layout.members.back();
    ifo::Bytes image = pattern(last.offset + last.length + 8 * PowerCutStorage::kSector, 0x5A);
    for (const txn::Member& member : layout.members) {
        const ifo::Bytes& bytes = files.at(member.name);
        std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<long>(member.offset));
    }
    disk.put(layout.place.folder + "/" + layout.place.lockFile, image);
}

// Everything in the disc's folder as a reader sees it now, by name, so that a leftover journal
// or a stray byte outside the members shows too; counts no call.
Files folderFiles(const PowerCutStorage& disk, const Layout& layout) {
    Files files;
    const std::string prefix = layout.place.folder + "/";
    for (const auto& [path, bytes] : disk.files()) {
        if (path.rfind(prefix, 0) == 0) files[path.substr(prefix.size())] = bytes;
    }
    return files;
}

// The same for a disc laid out as `layout` with `files` and nothing else.
Files folderHolding(const Layout& layout, const Files& files) {
    PowerCutStorage disk;
    putDisc(disk, layout, files);
    return folderFiles(disk, layout);
}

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

// What a run of the transaction said.
enum class Reported { kCut, kDone, kDoneWithWarnings, kRestored, kJournalKept, kRefused };

std::string text(Reported reported) {
    switch (reported) {
        case Reported::kCut:
            return "cut";
        case Reported::kDone:
            return "done";
        case Reported::kDoneWithWarnings:
            return "done, with warnings";
        case Reported::kRestored:
            return "failed, restored";
        case Reported::kJournalKept:
            return "failed, journal kept";
        case Reported::kRefused:
            return "refused";
    }
    return {};
}

// `message` gets the error, or the warnings.
Reported runWrite(PowerCutStorage& disk, const Layout& layout,
                  const std::vector<txn::Change>& changes, std::string* message = nullptr) {
    try {
        txn::UndoStore store(disk, kStateRoot);
        txn::Session session = txn::Session::open(disk, layout.place, &store);
        const txn::Committed committed =
            session.commit(layout.members, changes, &store, layout.disc());
        if (message) {
            for (const std::string& warning : committed.warnings) *message += warning + "; ";
        }
        return committed.warnings.empty() ? Reported::kDone : Reported::kDoneWithWarnings;
    } catch (const PowerCut&) {
        return Reported::kCut;
    } catch (const txn::WriteFailed& e) {
        if (message) *message = e.what();
        const std::string what = e.what();
        return what.rfind(txn::kFailedRestored, 0) == 0 ? Reported::kRestored
                                                        : Reported::kJournalKept;
    } catch (const ifo::Error& e) {
        if (message) *message = e.what();
        return Reported::kRefused;
    }
}

// What the next scan does first. Throws PowerCut when cut; any other failure is the test's.
void recover(PowerCutStorage& disk, const Layout& layout) {
    txn::UndoStore store(disk, kStateRoot);
    try {
        txn::recoverInterruptedWrite(disk, layout.place, &store);
    } catch (const ifo::Error& e) {
        ADD_FAILURE() << "recovery failed: " << e.what() << " (" << e.file() << ")";
    }
}

// The newest undo record of the disc, read without a cut armed.
std::optional<txn::UndoRecord> newestRecord(PowerCutStorage& disk, const Layout& layout) {
    txn::UndoStore store(disk, kStateRoot);
    const auto found = store.last(layout.disc());
    if (!found) return std::nullopt;
    return found->second;
}

enum class State { kBefore, kAfter, kNeither };

// One write as the tests sweep it: the disk before, and the disc's folder before and after.
struct Case {
    Layout layout;
    std::vector<txn::Change> changes;
    Files before;
    Files after;
    PowerCutStorage::Snapshot start;
};

Case writeCase(PowerCutStorage& disk, bool image) {
    const Files original = originalFiles();
    const Layout layout = image ? imageLayout(original) : folderLayout(original);
    putDisc(disk, layout, original);
    const std::vector<txn::Change> changes = changesTo(original, 0x40);
    return {layout, changes, folderHolding(layout, original),
            folderHolding(layout, applied(original, changes)), disk.snapshot()};
}

// The disc after recovery: its folder exactly as before or exactly as after, and an undo
// record of the write exactly when it is written (unless a warning said it was not kept).
State expectWhole(PowerCutStorage& disk, const Case& c, const std::string& where,
                  bool undoKept = true) {
    const Files now = folderFiles(disk, c.layout);
    const State state = now == c.before  ? State::kBefore
                        : now == c.after ? State::kAfter
                                         : State::kNeither;
    EXPECT_NE(state, State::kNeither)
        << where << ": neither before nor after:" << differences(now, c.before, c.after);

    const std::optional<txn::UndoRecord> record = newestRecord(disk, c.layout);
    const bool recorded = record && record->changes == c.changes;
    if (state == State::kAfter && undoKept) {
        EXPECT_TRUE(recorded) << where << ": written, but no undo record";
    }
    if (state == State::kBefore) {
        EXPECT_FALSE(recorded) << where << ": not written, but recorded";
    }
    return state;
}

std::string at(const Case& c, std::uint64_t n, const RebootPolicy& policy) {
    return c.layout.name + ", cut at call " + std::to_string(n) + ", " + policy.name();
}

// Counts the calls of a run from the case's start.
std::uint64_t callsOf(PowerCutStorage& disk, const PowerCutStorage::Snapshot& start,
                      const std::function<void()>& run) {
    disk.restore(start);
    run();
    return disk.calls();
}

class PowerCutTest : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Discs, PowerCutTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Image" : "Folder"; });

// A cut at each call of a write, then the next scan: whole, and after once the write said
// it was done. The run past the last call is a cut just after the write returned.
TEST_P(PowerCutTest, AWriteCutAtAnyCallIsWholeAfterTheNextScan) {
    PowerCutStorage disk;
    const Case c = writeCase(disk, GetParam());
    const std::uint64_t calls = callsOf(
        disk, c.start, [&] { ASSERT_EQ(runWrite(disk, c.layout, c.changes), Reported::kDone); });
    ASSERT_GT(calls, 10u);
    bool sawBefore = false;
    bool sawAfter = false;
    for (std::uint64_t n = 1; n <= calls + 1; ++n) {
        for (const RebootPolicy& policy : fixtures::sweepPolicies()) {
            disk.restore(c.start);
            disk.cutAfter(n);
            const Reported reported = runWrite(disk, c.layout, c.changes);
            ASSERT_EQ(reported, n <= calls ? Reported::kCut : Reported::kDone) << at(c, n, policy);
            disk.reboot(policy);
            ASSERT_NO_THROW(recover(disk, c.layout)) << at(c, n, policy);
            const State state = expectWhole(disk, c, at(c, n, policy));
            if (reported == Reported::kDone) {
                EXPECT_EQ(state, State::kAfter) << at(c, n, policy) << ": done, then lost";
            }
            sawBefore |= state == State::kBefore;
            sawAfter |= state == State::kAfter;
            if (HasFailure()) return;
        }
    }
    EXPECT_TRUE(sawBefore && sawAfter);
}

// A cut during the recovery of a cut write, at each of its calls, then the scan after that:
// the second recovery finishes what the first began.
TEST_P(PowerCutTest, ARecoveryCutAtAnyCallIsFinishedByTheNextScan) {
    PowerCutStorage disk;
    const Case c = writeCase(disk, GetParam());
    const std::uint64_t calls =
        callsOf(disk, c.start, [&] { runWrite(disk, c.layout, c.changes); });
    std::uint64_t interrupted = 0;
    std::set<std::pair<std::map<std::string, ifo::Bytes>, std::vector<std::string>>> seen;
    for (std::uint64_t n = 1; n <= calls; ++n) {
        for (const RebootPolicy& first : fixtures::sweepPolicies()) {
            disk.restore(c.start);
            disk.cutAfter(n);
            runWrite(disk, c.layout, c.changes);
            disk.reboot(first);
            // Many cuts leave the same disk; its recovery is swept once.
            if (!seen.insert({disk.files(), disk.folders()}).second) continue;
            const PowerCutStorage::Snapshot cut = disk.snapshot();
            const std::uint64_t recoveryCalls =
                callsOf(disk, cut, [&] { recover(disk, c.layout); });
            // A scan that finds no journal makes a call or two; there is nothing to cut then.
            interrupted += recoveryCalls > 3;
            for (std::uint64_t m = 1; m <= recoveryCalls + 1; ++m) {
                for (const RebootPolicy& second : fixtures::sweepPolicies()) {
                    const std::string where = at(c, n, first) + ", recovery cut at call " +
                                              std::to_string(m) + ", " + second.name();
                    disk.restore(cut);
                    disk.cutAfter(m);
                    if (m <= recoveryCalls) {
                        EXPECT_THROW(recover(disk, c.layout), PowerCut) << where;
                    } else {
                        recover(disk, c.layout);
                    }
                    disk.reboot(second);
                    ASSERT_NO_THROW(recover(disk, c.layout)) << where;
                    expectWhole(disk, c, where);
                    if (HasFailure()) return;
                }
            }
        }
    }
    EXPECT_GT(interrupted, 0u) << "no cut left a journal to recover";
}

// A failing call at each step instead of a cut: the write says what happened, the disk holds
// what it said, and a power cut right after changes nothing a reader could tell apart.
TEST_P(PowerCutTest, AWriteFailingAtAnyCallReportsWhatIsOnTheDisk) {
    PowerCutStorage disk;
    const Case c = writeCase(disk, GetParam());
    const std::uint64_t calls =
        callsOf(disk, c.start, [&] { runWrite(disk, c.layout, c.changes); });
    for (std::uint64_t n = 1; n <= calls; ++n) {
        for (const RebootPolicy& policy : fixtures::sweepPolicies()) {
            const std::string where = c.layout.name + ", EIO at call " + std::to_string(n);
            disk.restore(c.start);
            disk.failAt(n, EIO);
            std::string message;
            const Reported reported = runWrite(disk, c.layout, c.changes, &message);
            const std::string said = where + ": " + text(reported) + " " + message;
            const Files now = folderFiles(disk, c.layout);
            switch (reported) {
                case Reported::kDone:
                case Reported::kDoneWithWarnings:
                    EXPECT_EQ(now, c.after) << said;
                    break;
                case Reported::kRestored:
                case Reported::kRefused:
                    EXPECT_EQ(now, c.before) << said;
                    break;
                case Reported::kJournalKept:
                case Reported::kCut:
                    break;
            }
            disk.reboot(policy);
            ASSERT_NO_THROW(recover(disk, c.layout)) << said;
            const std::string after = said + ", then " + policy.name();
            const bool undoKept = message.find(txn::kUndoNotKept) == std::string::npos;
            const State state = expectWhole(disk, c, after, undoKept);
            // Only a warning may say that the write's end did not reach the disk.
            if (reported == Reported::kDone) {
                EXPECT_EQ(state, State::kAfter) << after;
            }
            if (reported != Reported::kDone && reported != Reported::kDoneWithWarnings) {
                EXPECT_EQ(state, State::kBefore) << after;
            }
            if (HasFailure()) return;
        }
    }
}

}  // namespace
