// Undo and the undo record under strace: an undo killed at its record's removal, an undo whose
// re-scan fails, a write killed at its record's rename, and an undo racing a write. Each run has
// an undo store of its own, so records of other tests never take part.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "editing/error_text.h"
#include "editing/undo.h"
#include "support/cli_disc.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace {

using fixtures::CliDisc;
using fixtures::CommandResult;
using fixtures::describe;
using fixtures::DiscState;
using nlohmann::json;

const std::string& kFirst = fixtures::kEdit;
const std::string& kSecond = fixtures::kOtherEdit;

bool logHas(const json& report, const std::string& line) {
    const json& log = report["log"];
    return std::find(log.begin(), log.end(), line) != log.end();
}

class UndoFaults : public ::testing::Test, protected fixtures::CliDiscRuns {
  protected:
    // The traced run's calls, without the process ids.
    std::vector<std::string> trace(const std::string& calls, const std::string& args) const {
        const std::string file = traces.file("trace");
        const CommandResult run = traced("-y -o " + file + " -e trace=" + calls, args);
        EXPECT_EQ(run.status, 0) << run.err;
        return fixtures::tracedCalls(file);
    }
    // The count of calls named `name` up to the first line after `from` that holds `text`.
    static int nth(const std::vector<std::string>& lines, const std::string& name,
                   const std::string& text, std::size_t from = 0) {
        int n = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (!lines[i].starts_with(name + "(")) continue;
            ++n;
            if (i >= from && lines[i].find(text) != std::string::npos) return n;
        }
        ADD_FAILURE() << "no " << name << " with " << text;
        return 0;
    }
    // Files of the undo store, recursively, whose names end with `suffix`.
    std::vector<std::string> storeFiles(const std::string& suffix) const {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(state.path())) {
            if (entry.path().string().ends_with(suffix)) found.push_back(entry.path().string());
        }
        return found;
    }
    void reset() {
        disc.reset();
        std::filesystem::remove_all(state.path());
        std::filesystem::create_directory(state.path());
    }
};

// One undo undoes one write: an undo killed after restoring W2 but before dropping its record
// leaves the disc at W1; the next undo finds the record already undone and drops it alone.
TEST_F(UndoFaults, AnUndoKilledAtItsRecordsRemovalIsNotRepeatedOnTheWriteBefore) {
    const DiscState pristine = disc.state();
    ASSERT_EQ(cli(kFirst).status, 0);
    const DiscState w1 = disc.state();
    ASSERT_EQ(cli(kSecond).status, 0);
    const std::vector<std::string> lines = trace("unlinkat", " --undo");
    ASSERT_EQ(disc.state(), w1);
    const int removal = nth(lines, "unlinkat", ".undo\"");

    reset();
    ASSERT_EQ(cli(kFirst).status, 0);
    ASSERT_EQ(cli(kSecond).status, 0);
    const DiscState w2 = disc.state();
    ASSERT_NE(w2, w1);
    const CommandResult killed =
        traced("-y -o /dev/null -e trace=unlinkat -e inject=unlinkat:signal=SIGKILL:when=" +
                   std::to_string(removal),
               " --undo");
    EXPECT_NE(killed.status, 0);
    EXPECT_NE(killed.status, 1);
    EXPECT_EQ(describe(disc.state(), w1, w2), "before");
    EXPECT_EQ(storeFiles(".undo").size(), 2u);

    CommandResult run = cli(" --undo");
    json report = json::parse(run.out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(report["undone"], false);
    EXPECT_TRUE(report["error"].is_null()) << report["error"];
    EXPECT_TRUE(logHas(report, editing::kAlreadyUndone)) << report["log"];
    EXPECT_EQ(disc.state(), w1);
    EXPECT_EQ(storeFiles(".undo").size(), 1u);

    run = cli(" --undo");
    report = json::parse(run.out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(report["undone"], true);
    EXPECT_EQ(disc.state(), pristine);
}

// The undo is settled before the scan after it: that scan failing is a warning.
TEST_F(UndoFaults, AnUndoWhoseRescanFailsIsReportedDoneWithAWarning) {
    const DiscState pristine = disc.state();
    ASSERT_EQ(cli(kFirst).status, 0);
    const std::vector<std::string> lines = trace("openat,unlinkat", " --undo");
    ASSERT_EQ(disc.state(), pristine);
    // The re-scan opens the title set's file again after the record is dropped.
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("unlinkat(") && lines[i].find(".undo\"") != std::string::npos) {
            dropped = i;
        }
    }
    ASSERT_GT(dropped, 0u);
    const int reopen = nth(lines, "openat", "VTS_01_0.IFO", dropped);

    reset();
    ASSERT_EQ(cli(kFirst).status, 0);
    const CommandResult run = traced(
        "-y -o /dev/null -e trace=openat -e inject=openat:error=EIO:when=" + std::to_string(reopen),
        " --undo");
    const json report = json::parse(run.out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(report["undone"], true);
    EXPECT_FALSE(report["warnings"].empty()) << run.out;
    EXPECT_EQ(disc.state(), pristine);
    EXPECT_TRUE(storeFiles(".undo").empty());
    EXPECT_FALSE(disc.hasJournal());
}

// Once the journal is removed the write is done: an error at any call after that is at most a
// warning, and the write's record is there to undo it.
TEST_F(UndoFaults, AnErrorAfterTheCommitPointIsAWarningBesideAWriteThatCanBeUndone) {
    const DiscState pristine = disc.state();
    const std::vector<std::string> lines = trace(fixtures::kFileCalls, kFirst);
    const DiscState written = disc.state();
    std::map<std::string, int> seen;
    struct Late {
        std::string name;
        int n;
        std::string line;
    };
    std::vector<Late> late;
    bool committed = false;
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find('('));
        const int n = ++seen[name];
        if (line.starts_with("write(1,") || line.starts_with("write(1<")) break;
        if (committed) late.push_back({name, n, line});
        committed =
            committed || (name == "unlinkat" && line.find(txn::kJournalName) != std::string::npos);
    }
    ASSERT_TRUE(committed);
    ASSERT_FALSE(late.empty());
    bool flushSeen = false;
    std::set<std::string> closed;
    for (const Late& step : late) {
        SCOPED_TRACE(step.line);
        reset();
        const CommandResult run =
            traced("-y -o /dev/null -e trace=" + step.name + " -e inject=" + step.name +
                       ":error=EIO:when=" + std::to_string(step.n),
                   kFirst);
        EXPECT_EQ(run.status, 0) << run.err;
        if (run.out.empty()) continue;
        const json report = json::parse(run.out);
        EXPECT_EQ(report["written"], true);
        EXPECT_TRUE(report["error"].is_null()) << run.out;
        EXPECT_EQ(describe(disc.state(), pristine, written), "after");
        EXPECT_FALSE(disc.hasJournal());
        const auto warned = [&](const std::string& start) {
            for (const auto& warning : report["warnings"])
                if (warning.get<std::string>().starts_with(start)) return true;
            return false;
        };
        // The folder's flush, and the close of a disc file, are said to have failed.
        if (step.name == "fsync" && step.line.find("<" + disc.path() + ">") != std::string::npos) {
            flushSeen = true;
            EXPECT_TRUE(warned(txn::kFolderNotFlushed)) << run.out;
        }
        // A disc file's first close after the commit is the one its writes went through; the
        // lock's own descriptor, closed later, had nothing to write.
        const std::size_t path = step.line.find("<" + disc.path() + "/");
        if (step.name == "close" && path != std::string::npos &&
            closed.insert(step.line.substr(path, step.line.find('>') - path)).second) {
            EXPECT_TRUE(warned(txn::kCloseFailed)) << run.out;
        }
        const CommandResult undo = cli(" --undo");
        EXPECT_EQ(undo.status, 0) << undo.err;
        EXPECT_EQ(json::parse(undo.out)["undone"], true);
        EXPECT_EQ(disc.state(), pristine);
    }
    EXPECT_TRUE(flushSeen);
}

// Killed at the undo record's rename, the write had not committed: the next scan rolls it back
// from the journal, and undo has nothing of it to restore. The store clears the torn record.
TEST_F(UndoFaults, AWriteKilledAtItsRecordsRenameIsRolledBackAndLeavesNoRecord) {
    const DiscState pristine = disc.state();
    const std::vector<std::string> lines = trace("renameat", kFirst);
    const DiscState written = disc.state();
    ASSERT_NE(written, pristine);
    const int rename = nth(lines, "renameat", ".undo.new\"");

    reset();
    const CommandResult killed =
        traced("-y -o /dev/null -e trace=renameat -e inject=renameat:signal=SIGKILL:when=" +
                   std::to_string(rename),
               kFirst);
    EXPECT_NE(killed.status, 0);
    EXPECT_NE(killed.status, 1);
    ASSERT_TRUE(disc.hasJournal());

    CommandResult run = cli("");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(logHas(json::parse(run.out), txn::kInterruptedWriteUndone)) << run.out;
    EXPECT_EQ(describe(disc.state(), pristine, written), "before");
    EXPECT_FALSE(disc.hasJournal());

    run = cli(" --undo");
    const json report = json::parse(run.out);
    EXPECT_EQ(report["undone"], false);
    const bool nothing = report["error"] == editing::errorBoxText(editing::kNothingToUndo);
    EXPECT_TRUE(nothing || logHas(report, editing::kAlreadyUndone)) << run.out;
    EXPECT_EQ(disc.state(), pristine);
    EXPECT_TRUE(storeFiles(".undo.new").empty());
    EXPECT_TRUE(storeFiles(".undo").empty());
}

// An undo and a write started together: each end state is one whole state, and a loser is
// refused as busy or stale.
TEST_F(UndoFaults, AnUndoRacingAWriteLeavesOneWholeState) {
    const DiscState pristine = disc.state();
    ASSERT_EQ(cli(kFirst).status, 0);
    const DiscState w1 = disc.state();
    ASSERT_EQ(cli(kSecond).status, 0);
    const DiscState second = disc.state();
    ASSERT_NE(second, w1);

    const auto start = [&](const std::string& name, const std::string& args) {
        const std::string out = traces.file(name);
        return "(" + env() + TROVIK_CLI + " " + disc.path() + args + " >/dev/null 2>" + out +
               ".err; echo $? >" + out + ".status) & ";
    };
    const auto read = [&](const std::string& name) {
        const fixtures::Bytes bytes = fixtures::readFile(traces.file(name));
        return std::string(bytes.begin(), bytes.end());
    };
    int refused = 0;
    for (int pair = 0; pair < 40; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        reset();
        ASSERT_EQ(cli(kFirst).status, 0);
        ASSERT_EQ(fixtures::runCommand(start("undo", " --undo") + start("write", kSecond) + "wait")
                      .status,
                  0);
        const int undo = std::stoi(read("undo.status"));
        const int write = std::stoi(read("write.status"));
        ASSERT_TRUE(undo == 0 || write == 0) << read("undo.err") << read("write.err");
        for (const std::string name : {"undo", "write"}) {
            if (std::stoi(read(name + ".status")) == 0) continue;
            ++refused;
            const std::string err = read(name + ".err");
            EXPECT_TRUE(err.find(txn::kRefuseBusy) != std::string::npos ||
                        err.find(txn::kRefuseStale) != std::string::npos ||
                        err.find(editing::kUndoRefused) != std::string::npos)
                << err;
        }
        const DiscState now = disc.state();
        // The undo alone: the disc as before W1. The write alone, or the undo then the write:
        // the second edit. The write then the undo of it: W1.
        if (write != 0) {
            EXPECT_EQ(now, pristine);
        } else if (undo != 0) {
            EXPECT_EQ(now, second);
        } else {
            EXPECT_TRUE(now == second || now == w1) << describe(now, pristine, second);
        }
        EXPECT_FALSE(disc.hasJournal());
    }
    // Otherwise the runs never overlapped and the test showed nothing.
    EXPECT_GT(refused, 0);
    RecordProperty("refused", refused);
}

}  // namespace
