/*
 * Runs the editor's real write, undo and restore from a backup on the simulated disk and packages
 * each as a Sweep. Every run builds a fresh editor that scans the disc first, and `outcomeOf`
 * turns the warnings raised after that scan into the run's Outcome. `editorSweep` performs one
 * first run to learn the files before and after, and leaves that run on the disk when the sweep is
 * its undo. `checkRun` then judges each disk against a Case. The next scan is the editor's own
 * scan, not the transaction's recovery.
 */
#include "txn/power_cut_editor.h"

#include <gtest/gtest.h>

#include "editing/editor.h"
#include "editing/write.h"
#include "support/disc_builder.h"
#include "txn/refusal.h"

namespace power_cut {
namespace {

// An editor on the simulated disk, its scan of the disc done.
struct ScannedEditor {
    // Warnings go nowhere through this callback. The editor is pointed at the disk and state root
    // before it scans, so the scan's file calls, and whatever it does with a leftover journal, go
    // through the simulated disk.
    explicit ScannedEditor(PowerCutStorage& disk, const Layout& layout)
        : editor([](const std::string&) {}) {
        editor.state().useStorage(disk, kStateRoot);
        editor.scan([&] { return std::optional<std::string>(layout.disc()); });
    }
    // What the run warned of since the scan.
    std::vector<std::string> newWarnings(std::size_t from) const {
        const std::vector<std::string>& all = editor.state().warnings();
        // `from` is clamped to the list's size, so a list shorter than `from` gives an empty
        // vector and not an iterator past the end.
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    editing::Editor editor;
};

// Languages and the count, as a user sets them: stream 1 German, stream 2 dropped.
Outcome editorWrite(PowerCutStorage& disk, const Layout& layout) {
    return outcomeOf([&] {
        ScannedEditor scanned(disk, layout);
        editing::EditorState& state = scanned.editor.state();
        // Warnings already there after the scan are skipped, so the outcome carries only this
        // run's.
        const std::size_t from = state.warnings().size();
        state.setCountText("1");
        state.selectCode(1, "de");
        scanned.editor.write();
        return scanned.newWarnings(from);
    });
}

// Two title sets in one write: stream 1 of each German.
Outcome twoTitleSetWrite(PowerCutStorage& disk, const Layout& layout) {
    return outcomeOf([&] {
        ScannedEditor scanned(disk, layout);
        editing::EditorState& state = scanned.editor.state();
        const std::size_t from = state.warnings().size();
        // Each pass selects a title set on the one shared state and then copies it, so `states[0]`
        // holds set 1 and `states[1]` holds set 2, each with stream 1 German, for a single
        // `writeChanges` call.
        std::vector<editing::EditorState> states;
        for (const int set : {1, 2}) {
            scanned.editor.selectTitleSet(set);
            state.selectCode(1, "de");
            states.push_back(state);
        }
        editing::writeChanges({&states[0], &states[1]});
        const std::vector<std::string>& all = states[0].warnings();
        // Only the first state's warnings are reported, from the offset taken before either set
        // was selected; unlike `newWarnings`, `from` is not clamped here.
        return std::vector<std::string>(all.begin() + static_cast<long>(from), all.end());
    });
}

Outcome editorUndo(PowerCutStorage& disk, const Layout& layout) {
    // This starts true so that a run that throws before `undo()` returns is left as `outcomeOf`
    // reported it.
    bool undone = true;
    Outcome outcome = outcomeOf([&] {
        ScannedEditor scanned(disk, layout);
        const std::size_t from = scanned.editor.state().warnings().size();
        undone = scanned.editor.undo();
        return scanned.newWarnings(from);
    });
    // An undo that returned false yet finished without warnings counts as already undone. One that
    // finished with warnings stays `kDoneWithWarnings`.
    if (!undone && outcome.reported == Reported::kDone) outcome.reported = Reported::kAlreadyUndone;
    return outcome;
}

Outcome editorRestore(PowerCutStorage& disk, const Layout& layout) {
    return outcomeOf([&] {
        ScannedEditor scanned(disk, layout);
        scanned.editor.restoreFromBackups();
        // Every warning is taken from 0, including any raised by the scan itself.
        return scanned.newWarnings(0);
    });
}

// The title set's information file damaged as the restore `run` says; the scan then reads the
// title set from its backup. Junk alone is no damage the scan sees: the identifier goes too.
ifo::Bytes damagedIfo(const ifo::Bytes& sound, Run run) {
    ifo::Bytes bytes = sound;
    if (run == Run::kRestoreCutShort || run == Run::kUndoRestoreCutShort) {
        // For example, a sound file longer than 1000 bytes shrinks to its first 1000, and the
        // restore must grow it back from the backup.
        bytes.resize(1000);
        return bytes;
    }
    // The first 12 bytes are zeroed for every damage except cutting short. Junk then adds 3000
    // bytes of 0xA5 after them.
    std::fill(bytes.begin(), bytes.begin() + 12, 0);
    if (run == Run::kRestoreJunk) bytes.insert(bytes.end(), 3000, 0xA5);
    return bytes;
}

void editorScan(PowerCutStorage& disk, const Layout& layout) {
    try {
        // Only `ifo::Error` becomes a failure here. Anything else propagates, and a PowerCut is
        // not a `std::exception`, so a second cut during this scan reaches the sweep.
        ScannedEditor scanned(disk, layout);
    } catch (const ifo::Error& e) {
        ADD_FAILURE() << "the next scan failed: " << e.what() << " (" << e.file() << ")";
    }
}

// From `from` to `to`: whole either way after the next scan, `to` when reported done, `from`
// when reported failed; an undo record of the write exactly when the write is on the disc.
struct Case {
    Layout layout;
    Files from;
    Files to;
    bool recordWhenDone;  // a write keeps a record; an undo drops it
};

void checkRun(PowerCutStorage& disk, const Case& c, const Outcome& outcome, bool powerLost,
              const std::string& where) {
    // A failed call that kept the journal leaves the disk mid-transaction until the next scan, so
    // there is nothing to judge yet.
    if (!powerLost && outcome.reported == Reported::kJournalKept) return;
    const Files now = folderFiles(disk, c.layout);
    const State state = stateOf(now, c.from, c.to);
    ASSERT_NE(state, State::kNeither)
        << where << ": neither before nor after:" << differences(now, c.from, c.to);
    const bool done = outcome.reported == Reported::kDone ||
                      outcome.reported == Reported::kDoneWithWarnings ||
                      outcome.reported == Reported::kAlreadyUndone;
    // After a cut, only a plain `kDone` is held to the after state. Done with warnings and already
    // undone are held to it only when the power stayed on.
    if (outcome.reported == Reported::kDone || (done && !powerLost)) {
        EXPECT_EQ(state, State::kAfter) << where << ": reported done";
    }
    // Any failure other than a cut must have left the before state. A cut may leave either.
    if (!done && outcome.reported != Reported::kCut) {
        EXPECT_EQ(state, State::kBefore) << where << ": reported failed, " << outcome.message;
    }
    const bool recorded = newestRecord(disk, c.layout).has_value();
    if (c.recordWhenDone) {
        // When the run's message says the undo was not kept, a write on the disc is not required
        // to have a record.
        const bool kept = outcome.message.find(txn::kUndoNotKept) == std::string::npos;
        if (state == State::kAfter && kept) {
            EXPECT_TRUE(recorded) << where << ": no undo record";
        }
        // A write that is not on the disc must leave no record of itself.
        if (state == State::kBefore) {
            EXPECT_FALSE(recorded) << where << ": an undo record";
        }
        return;
    }
    // An undo whose commit was not known durable keeps its record, which the next undo finds
    // undone already: it drops it and changes nothing.
    if (state == State::kAfter && recorded) {
        // The extra undo changes the disk, so the disk is snapshotted first and put back
        // afterwards, leaving it for the sweep as the run left it.
        const PowerCutStorage::Snapshot saved = disk.snapshot();
        EXPECT_EQ(editorUndo(disk, c.layout).reported, Reported::kAlreadyUndone) << where;
        EXPECT_EQ(folderFiles(disk, c.layout), c.to) << where << ": the undo after changed files";
        EXPECT_FALSE(newestRecord(disk, c.layout)) << where;
        disk.restore(saved);
    }
    if (state == State::kBefore) {
        // An undo that did not take effect must keep the write's record, so the undo can still be
        // done.
        EXPECT_TRUE(recorded) << where << ": the write's record is gone";
    }
}

// A sweep of `run` from `start`, judged as `c` says the files go.
Sweep sweepOf(std::string name, const Case& c, PowerCutStorage::Snapshot start,
              Outcome (*run)(PowerCutStorage&, const Layout&)) {
    // The lambdas copy `layout` and `c`, because the Sweep outlives this call and the reference
    // `c`.
    const Layout layout = c.layout;
    return {std::move(name),
            layout,
            std::move(start),
            [layout, run](PowerCutStorage& on) { return run(on, layout); },
            [c](PowerCutStorage& on, const Outcome& outcome, bool powerLost,
                const std::string& where) { checkRun(on, c, outcome, powerLost, where); },
            [layout](PowerCutStorage& on) { editorScan(on, layout); }};
}

}  // namespace

Sweep editorSweep(PowerCutStorage& disk, const Layout& layout, Run run) {
    // The restores damage `VTS_01_0.IFO` in the folder and keep that damaged disk. A first restore
    // must then report done and bring back every sound file.
    if (run != Run::kWrite && run != Run::kUndo) {
        const std::string ifo = layout.place.folder + "/" + kNames[2];
        const Files sound = folderFiles(disk, layout);
        disk.put(ifo, damagedIfo(sound.at(kNames[2]), run));
        const PowerCutStorage::Snapshot damaged = disk.snapshot();
        const Files damagedFiles = folderFiles(disk, layout);
        const Outcome first = editorRestore(disk, layout);
        EXPECT_EQ(first.reported, Reported::kDone) << first.message;
        EXPECT_EQ(folderFiles(disk, layout), sound);
        // The undo of a restore starts from the restored disk and goes from the sound files to the
        // damaged ones. Such an undo drops its record, so `recordWhenDone` is false.
        if (run == Run::kUndoRestoreCutShort) {
            return sweepOf("the editor's undo of a restore from a backup",
                           {layout, sound, damagedFiles, false}, disk.snapshot(), editorUndo);
        }
        // The restore sweep starts from the damaged disk and expects a record once the sound files
        // are back.
        disk.restore(damaged);
        return sweepOf("the editor's restore from a backup", {layout, damagedFiles, sound, true},
                       disk.snapshot(), editorRestore);
    }
    // A write sweep starts from before the first write. An undo sweep starts from the disk with
    // that write done, going from `written` back to `pristine`.
    const PowerCutStorage::Snapshot start = disk.snapshot();
    const Files pristine = folderFiles(disk, layout);
    const Outcome first = editorWrite(disk, layout);
    EXPECT_EQ(first.reported, Reported::kDone) << first.message;
    const Files written = folderFiles(disk, layout);
    EXPECT_NE(written, pristine);
    if (run == Run::kUndo) {
        return sweepOf("the editor's undo", {layout, written, pristine, false}, disk.snapshot(),
                       editorUndo);
    }
    return sweepOf("the editor's write", {layout, pristine, written, true}, start, editorWrite);
}

Sweep twoTitleSetSweep(PowerCutStorage& disk) {
    fixtures::TitleSet titleSet;
    titleSet.hours = 0x01;
    titleSet.streams = {{"ru"}, {"en"}};
    const fixtures::Disc disc = fixtures::discWith({titleSet, titleSet});
    // Two identical title sets, each with a main and a backup file, plus the VMG's pair give six
    // files. Each file is put in the folder and listed as a member under its own name.
    Layout layout{"folder", {"/media/usb/MOVIE/VIDEO_TS", "VIDEO_TS.IFO", false, {}}, {}};
    Files files;
    for (const bool backup : {false, true}) {
        files[fixtures::upperCase(fixtures::vmgName(disc, backup))] = fixtures::vmgImage(disc);
        for (const int set : {1, 2}) {
            files[fixtures::upperCase(fixtures::vtsName(disc, set, backup))] =
                fixtures::vtsImage(titleSet);
        }
    }
    for (const auto& [name, bytes] : files) {
        disk.put(layout.place.folder + "/" + name, bytes);
        layout.members.push_back({name, name, 0, bytes.size()});
    }
    // The lookup copies the full member list built above. A name not in it gives an empty
    // optional.
    layout.place.locate = [members = layout.members](const std::string& name) {
        for (const txn::Member& member : members) {
            if (member.name == name) return std::optional<txn::Member>(member);
        }
        return std::optional<txn::Member>();
    };
    const PowerCutStorage::Snapshot start = disk.snapshot();
    const Files pristine = folderFiles(disk, layout);
    const Outcome first = twoTitleSetWrite(disk, layout);
    EXPECT_EQ(first.reported, Reported::kDone) << first.message;
    const Files written = folderFiles(disk, layout);
    // The write must change both title sets' information files and the VMG's.
    for (const char* name : {"VTS_01_0.IFO", "VTS_02_0.IFO", "VIDEO_TS.IFO"})
        EXPECT_NE(written.at(name), pristine.at(name)) << name;
    const Case c{layout, pristine, written, true};
    return {"two title sets in one write",
            layout,
            start,
            [layout](PowerCutStorage& on) { return twoTitleSetWrite(on, layout); },
            [c](PowerCutStorage& on, const Outcome& outcome, bool powerLost,
                const std::string& where) { checkRun(on, c, outcome, powerLost, where); },
            [layout](PowerCutStorage& on) { editorScan(on, layout); }};
}

}  // namespace power_cut
