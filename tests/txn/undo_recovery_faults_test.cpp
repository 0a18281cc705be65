// trovik-cli --undo, and the scan that recovers an interrupted write, under strace: killed at
// each of their file steps, or given an I/O error there. What each run reports must be what is
// on disk, and the disc is exactly before or exactly after the write, with an undo record that
// agrees: a following undo restores "before" from "after", and finds nothing to do on "before".

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/cli_disc.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace {

using fixtures::CliDisc;
using fixtures::CommandResult;
using fixtures::describe;
using fixtures::DiscState;
using nlohmann::json;

using fixtures::kEdit;
const std::string& kSteps = fixtures::kFileCalls;

// The n-th call of its name in the process.
struct Step {
    std::string name;
    int n;
    std::string line;
};

class Faults : public ::testing::Test, protected fixtures::CliDiscRuns {
  protected:
    // The run under strace, tracing the file calls.
    CommandResult strace(const std::string& options, const std::string& args) const {
        return traced(options + " -e trace=" + kSteps, args);
    }
    // The run's calls from its first one on the disc's folder to its report.
    std::vector<Step> steps(const std::string& args) const {
        const std::string file = traces.file("trace");
        const CommandResult run = strace("-o " + file, args);
        EXPECT_EQ(run.status, 0) << run.err;
        std::vector<Step> found;
        std::map<std::string, int> seen;
        bool started = false;
        for (const std::string& line : fixtures::tracedCalls(file)) {
            const std::string name = line.substr(0, line.find('('));
            const int n = ++seen[name];
            started = started || line.find(disc.path()) != std::string::npos;
            if (!started) continue;
            if (line.starts_with("write(1,") || line.starts_with("write(2,")) break;
            found.push_back({name, n, line});
        }
        EXPECT_GT(found.size(), 20u);
        return found;
    }
    static std::string inject(const Step& step, const std::string& fault) {
        return "-o /dev/null -e inject=" + step.name + ":" + fault +
               ":when=" + std::to_string(step.n);
    }
    void freshStore() {
        std::filesystem::remove_all(state.path());
        std::filesystem::create_directory(state.path());
    }
    // The disc as the next plain scan leaves it; that scan must succeed and leave no journal.
    std::string settled() {
        const CommandResult scan = cli("");
        EXPECT_EQ(scan.status, 0) << scan.err;
        EXPECT_FALSE(disc.hasJournal());
        return describe(disc.state(), before, after);
    }
    // The undo record agrees with the disc: "after" is undone to "before"; on "before" an undo
    // changes nothing.
    void expectRecordAgrees(const std::string& now) {
        const CommandResult undo = cli(" --undo");
        const json report = json::parse(undo.out);
        if (now == "after") {
            EXPECT_EQ(report["undone"], true) << undo.out;
            EXPECT_EQ(undo.status, 0) << undo.err;
        } else {
            EXPECT_EQ(report["undone"], false) << undo.out;
        }
        EXPECT_EQ(describe(disc.state(), before, after), "before");
    }

    DiscState before = disc.state(), after;
};

class UndoFaultSweep : public Faults {
  protected:
    void SetUp() override {
        ASSERT_EQ(cli(kEdit).status, 0);
        after = disc.state();
        ASSERT_NE(after, before);
        undo = steps(" --undo");
        ASSERT_EQ(disc.state(), before);
    }
    // A fresh disc with one write on it and its record alone in the store, undone with `options`.
    CommandResult undone(const std::string& options) {
        disc.reset();
        freshStore();
        EXPECT_EQ(cli(kEdit).status, 0);
        return strace(options, " --undo");
    }
    std::vector<Step> undo;
    std::map<std::string, int> outcomes;
};

TEST_F(UndoFaultSweep, AKillAtAnyStepLeavesTheWriteOrItsUndoWhole) {
    for (const Step& step : undo) {
        SCOPED_TRACE(step.name + " " + std::to_string(step.n) + ": " + step.line);
        const CommandResult run = undone(inject(step, "signal=SIGKILL"));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, 1);
        const std::string now = settled();
        EXPECT_NE(now, "a mix");
        ++outcomes[now];
        expectRecordAgrees(now);
    }
    // Both ends are reached, or the sweep missed the undo's commit point.
    EXPECT_GT(outcomes["before"], 0);
    EXPECT_GT(outcomes["after"], 0);
    RecordProperty("steps", static_cast<int>(undo.size()));
}

TEST_F(UndoFaultSweep, AnErrorAtAnyStepIsReportedAsTheDiscHoldsIt) {
    for (const Step& step : undo) {
        SCOPED_TRACE(step.name + " " + std::to_string(step.n) + ": " + step.line);
        const CommandResult run = undone(inject(step, "error=EIO"));
        const json report = json::parse(run.out);
        if (report["undone"] == true) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(describe(disc.state(), before, after), "before");
        } else {
            EXPECT_EQ(run.status, 1) << run.out;
            ASSERT_TRUE(report["error"].is_string()) << run.out;
            EXPECT_NE(run.err.find(report["error"].get<std::string>()), std::string::npos);
            // Failed: the write stands, or its journal is kept for the next scan to put back.
            if (!disc.hasJournal()) {
                EXPECT_EQ(describe(disc.state(), before, after), "after");
            }
        }
        const std::string now = settled();
        EXPECT_NE(now, "a mix");
        if (report["undone"] == true) {
            EXPECT_EQ(now, "before");
        }
        ++outcomes[now];
        expectRecordAgrees(now);
    }
    EXPECT_GT(outcomes["before"], 0);
    EXPECT_GT(outcomes["after"], 0);
}

// A write killed halfway through its patches, and the scan that then restores it faulted at
// each of its steps: the scan after that leaves the disc as before, once more.
class RecoveryFaultSweep : public Faults {
  protected:
    void SetUp() override {
        ASSERT_EQ(cli(kEdit).status, 0);
        after = disc.state();
        disc.reset();
        freshStore();
        const CommandResult killed = fixtures::runCommand(
            env() + "strace -f -qq -o /dev/null -e trace=pwrite64 " +
            "-e inject=pwrite64:signal=SIGKILL:when=3 " + TROVIK_CLI + " " + disc.path() + kEdit);
        ASSERT_NE(killed.status, 0);
        ASSERT_TRUE(disc.hasJournal());
        torn = fixtures::readFolder(disc.path());
        ASSERT_EQ(describe(disc.state(), before, after), "a mix");
        recovery = steps("");
        ASSERT_EQ(disc.state(), before);
    }
    CommandResult recovered(const std::string& options) {
        std::filesystem::remove_all(disc.path());
        std::filesystem::create_directory(disc.path());
        for (const auto& [name, bytes] : torn) fixtures::writeFile(disc.file(name), bytes);
        freshStore();
        return strace(options, "");
    }
    fixtures::FolderFiles torn;
    std::vector<Step> recovery;
};

TEST_F(RecoveryFaultSweep, AKillAtAnyStepIsRecoveredByTheNextScan) {
    for (const Step& step : recovery) {
        SCOPED_TRACE(step.name + " " + std::to_string(step.n) + ": " + step.line);
        const CommandResult run = recovered(inject(step, "signal=SIGKILL"));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, 1);
        EXPECT_EQ(settled(), "before");
        expectRecordAgrees("before");
    }
}

TEST_F(RecoveryFaultSweep, AnErrorAtAnyStepNeverLeavesATornDiscReportedRead) {
    for (const Step& step : recovery) {
        SCOPED_TRACE(step.name + " " + std::to_string(step.n) + ": " + step.line);
        const CommandResult run = recovered(inject(step, "error=EIO"));
        if (run.status == 0) {
            // A scan that succeeded read the disc as it is: it must be whole by then.
            EXPECT_FALSE(disc.hasJournal());
            EXPECT_EQ(describe(disc.state(), before, after), "before");
        } else {
            EXPECT_EQ(run.status, 1) << run.err;
            const json report = json::parse(run.out);
            EXPECT_TRUE(report["error"].is_string()) << run.out;
        }
        EXPECT_EQ(settled(), "before");
        expectRecordAgrees("before");
    }
}

}  // namespace
