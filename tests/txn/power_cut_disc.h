#pragma once

// A small disc on the simulated disk, the transaction's runs on it, and the sweeps that cut
// the power (or fail a call) at each of a run's file calls and then do what the next scan
// does.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ifo/bytes.h"
#include "support/power_cut_storage.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace power_cut {

using fixtures::PowerCutStorage;

// Files by name.
using Files = std::map<std::string, ifo::Bytes>;

// The undo records live on the same simulated disk as the disc.
inline const std::string kStateRoot = "/home/user/.local/state/trovik";

// The four information files a write to title set 1 changes.
inline const std::vector<std::string> kNames = {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO",
                                                "VTS_01_0.BUP"};

// Where a disc lies on the simulated disk: a folder of files, or an image holding them as
// extents.
struct Layout {
    std::string name;
    txn::DiscPlace place;
    std::vector<txn::Member> members;

    // The key of the disc's undo records.
    std::string disc() const;
};

// The four files of a disc made by the disc builder.
Files originalFiles();
Layout layoutOf(bool image, const Files& files);
// The image's layout after the image was renamed to `name`.
Layout renamedImage(Layout layout, const std::string& name);
// Changes to every member: one across a sector boundary, one inside a sector.
std::vector<txn::Change> changesTo(const Files& files, std::uint8_t seed);
Files applied(Files files, const std::vector<txn::Change>& changes);
void putDisc(PowerCutStorage& disk, const Layout& layout, const Files& files);

// Everything in the disc's folder as a reader sees it now, so that a leftover journal or a
// stray byte of an image outside its members shows too. Counts no call.
Files folderFiles(const PowerCutStorage& disk, const Layout& layout);
// The same for a disc holding `files` and nothing else.
Files folderHolding(const Layout& layout, const Files& files);

// Which of two states the disc's folder is in, whole.
enum class State { kBefore, kAfter, kNeither };
State stateOf(const Files& now, const Files& before, const Files& after);
// The names that hold neither state, for a failure's message.
std::string differences(const Files& now, const Files& before, const Files& after);

// What a run said.
enum class Reported {
    kCut,
    kDone,
    kDoneWithWarnings,
    kAlreadyUndone,
    kRestored,     // failed, the files as they were
    kJournalKept,  // failed, the next scan restores them
    kRefused,      // failed before writing
};
std::string text(Reported reported);

struct Outcome {
    Reported reported = Reported::kCut;
    std::string message;  // the error, or the warnings
};

// The warnings of a run that finished, as an outcome; a cut or a failure as what it says.
Outcome outcomeOf(const std::function<std::vector<std::string>()>& run);

Outcome runWrite(PowerCutStorage& disk, const Layout& layout,
                 const std::vector<txn::Change>& changes);
// What the next scan does first. A power cut passes through; any other failure is the test's.
void recover(PowerCutStorage& disk, const Layout& layout);
// The disc's newest undo record and its name. Opening the store may tidy it; the disk is left
// as it was.
std::optional<std::pair<std::string, txn::UndoRecord>> newestRecord(PowerCutStorage& disk,
                                                                    const Layout& layout);

// One kind of run swept from one disk.
struct Sweep {
    std::string name;
    Layout layout;
    PowerCutStorage::Snapshot start;
    std::function<Outcome(PowerCutStorage&)> run;
    // Judges the disk after a run. `powerLost`: after a cut (at a call or once the run was
    // over), the reboot and the next scan's recovery; otherwise right after a failed call.
    std::function<void(PowerCutStorage&, const Outcome&, bool powerLost, const std::string& where)>
        check;
    // What the next scan does first; the transaction's own recovery when unset.
    std::function<void(PowerCutStorage&)> nextScan;

    void scanNext(PowerCutStorage& disk) const {
        if (nextScan) {
            nextScan(disk);
        } else {
            recover(disk, layout);
        }
    }
};

// A cut at each call of the run, and just after it returned, under every reboot policy; then
// the next scan.
void sweepCuts(PowerCutStorage& disk, const Sweep& sweep);
// For each disk those cuts leave, a second cut at each call of the next scan's recovery (and
// just after it), under every policy; then the scan after that.
void sweepRecoveryCuts(PowerCutStorage& disk, const Sweep& sweep);
// A failing call (EIO) at each call of the run, judged at once, then after a cut under every
// policy and the next scan.
void sweepFailures(PowerCutStorage& disk, const Sweep& sweep);

}  // namespace power_cut
