// The write under strace: killed at each of its file steps, or given an I/O error there. After
// a kill the next scan leaves the disc exactly as before the write or exactly as after it; after
// an error the run says so and the disc is as its report says.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "support/cli_disc.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace {

using fixtures::CliDisc;
using fixtures::CommandResult;
using fixtures::describe;
using fixtures::DiscState;
using fixtures::runCli;
using nlohmann::json;

using fixtures::kEdit;
const std::string& kSteps = fixtures::kFileCalls;

// One call of the write: the n-th call of its name in the process, at `line` of the trace.
struct Step {
    std::string name;
    int n;
    std::size_t line;
};

std::string stepName(const Step& step) { return step.name + " " + std::to_string(step.n); }

// The write's calls, from the disc's listing before its lock to the report on stdout.
struct WriteTrace {
    std::vector<Step> steps;
    std::size_t journalWritten = 0;  // the line of the journal's write
    std::size_t journalRemoved = 0;  // the line of its unlink: the write is done after it
    std::map<std::string, int> counts;
};

// Each traced run keeps its undo records in a state folder made anew, so that every run makes
// the same calls (the store's folders are made by the first write only).
std::string freshState(const CliDisc& disc) {
    const std::string state = disc.path() + ".state";
    std::filesystem::remove_all(state);
    return "XDG_STATE_HOME=" + state + " ";
}

WriteTrace traceWrite(const CliDisc& disc) {
    const std::string trace = disc.path() + ".trace";
    const CommandResult run = fixtures::runCommand(freshState(disc) + "strace -f -qq -o " + trace +
                                                   " -e trace=" + kSteps + ",fcntl " + TROVIK_CLI +
                                                   " --json " + disc.path() + kEdit);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = fixtures::tracedCalls(trace);
    std::filesystem::remove(trace);
    std::size_t lock = 0;
    while (lock < lines.size() && lines[lock].find("F_OFD_SETLK") == std::string::npos) ++lock;
    std::size_t start = lock;
    while (start > 0 && !(lines[start].starts_with("openat(") &&
                          lines[start].find("O_DIRECTORY") != std::string::npos)) {
        --start;
    }

    WriteTrace write;
    std::map<std::string, int> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string name = line.substr(0, line.find('('));
        if (name == "fcntl") continue;
        const int n = ++seen[name];
        if (i < start) continue;
        if (line.starts_with("write(1,") || line.starts_with("write(2,")) break;
        write.steps.push_back({name, n, i});
        ++write.counts[name];
        if (name == "unlinkat" && line.find(txn::kJournalName) != std::string::npos) {
            write.journalRemoved = i;
        }
        if (name == "write" && write.journalWritten == 0) write.journalWritten = i;
    }
    EXPECT_GT(write.journalRemoved, write.journalWritten);
    EXPECT_GT(write.journalWritten, 0u);
    return write;
}

class WriteFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        before = disc.state();
        trace = traceWrite(disc);
        after = disc.state();
        ASSERT_NE(after, before);
        ASSERT_FALSE(disc.hasJournal());
        // A journal written and removed, every file flushed, the undo record put in place.
        for (const char* name :
             {"openat", "write", "pwrite64", "fsync", "close", "unlinkat", "renameat"}) {
            ASSERT_GT(trace.counts[name], 0) << name;
        }
    }

    void TearDown() override { std::filesystem::remove_all(disc.path() + ".state"); }

    // trovik-cli's write on a fresh disc, under strace with `injections`.
    CommandResult injected(const std::string& injections) {
        disc.reset();
        return fixtures::runCommand(
            freshState(disc) + "strace -f -qq -o /dev/null -e trace=" + kSteps + " " + injections +
            " " + TROVIK_CLI + " --json " + disc.path() + kEdit);
    }
    static std::string inject(const Step& step, const std::string& fault) {
        return "-e inject=" + step.name + ":" + fault + ":when=" + std::to_string(step.n);
    }

    // The scan that follows: exit 0, no journal left; true when it logged a restore.
    bool scanAfter() {
        const CommandResult scan = runCli("--json " + disc.path());
        EXPECT_EQ(scan.status, 0) << scan.err;
        EXPECT_FALSE(disc.hasJournal());
        const json log = json::parse(scan.out)["log"];
        return std::find(log.begin(), log.end(), txn::kInterruptedWriteUndone) != log.end();
    }

    CliDisc disc;
    DiscState before, after;
    WriteTrace trace;
};

TEST_F(WriteFaults, AKillAtAnyStepLeavesTheDiscBeforeOrAfter) {
    for (const Step& step : trace.steps) {
        SCOPED_TRACE(stepName(step));
        const CommandResult run = injected(inject(step, "signal=SIGKILL"));
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, 1);
        // A journal that was written in full is restored by the scan; a torn one only removed.
        const bool restores = disc.hasJournal() && step.line > trace.journalWritten;
        EXPECT_EQ(scanAfter(), restores);
        EXPECT_EQ(describe(disc.state(), before, after),
                  step.line > trace.journalRemoved ? "after" : "before");
    }
}

TEST_F(WriteFaults, AnErrorAtAnyStepIsReportedAndTheReportIsTrue) {
    for (const Step& step : trace.steps) {
        SCOPED_TRACE(stepName(step));
        const CommandResult run = injected(inject(step, "error=EIO"));
        const json report = json::parse(run.out);
        EXPECT_FALSE(disc.hasJournal());
        if (report["written"] == true) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(describe(disc.state(), before, after), "after");
        } else {
            EXPECT_EQ(run.status, 1);
            ASSERT_TRUE(report["error"].is_string());
            EXPECT_NE(run.err.find(report["error"].get<std::string>()), std::string::npos)
                << run.err;
            EXPECT_EQ(describe(disc.state(), before, after), "before");
        }
        // Once the journal is gone the write is done, whatever fails after it.
        if (step.line > trace.journalRemoved) {
            EXPECT_EQ(report["written"], true);
        }
        EXPECT_FALSE(scanAfter());
    }
}

// Two faults in one run: an error, and then a kill or more errors while the write puts back
// what it had written.
TEST_F(WriteFaults, FaultsDuringTheRollbackLeaveTheDiscWhole) {
    const auto first = [&](const std::string& name, std::size_t afterLine) {
        for (const Step& step : trace.steps) {
            if (step.name == name && step.line > afterLine) return step;
        }
        ADD_FAILURE() << "no " << name << " after line " << afterLine;
        return Step{name, 1, afterLine};
    };
    const int pwrites = trace.counts["pwrite64"];
    const Step firstPatch = first("pwrite64", 0);
    Step lastPatch = firstPatch;
    for (const Step& step : trace.steps) {
        if (step.name == "pwrite64") lastPatch = step;
    }
    // The rollback puts back the last patch first: a kill at its second pwrite64 leaves one
    // patch put back.
    const std::string killInRollback =
        " -e inject=pwrite64:signal=SIGKILL:when=" + std::to_string(lastPatch.n + 2);

    // An error at the flush of the first file.
    CommandResult run =
        injected(inject(first("fsync", lastPatch.line), "error=EIO") + killInRollback);
    EXPECT_NE(run.status, 1);
    EXPECT_TRUE(scanAfter());
    EXPECT_EQ(describe(disc.state(), before, after), "before");

    // An error at the flush of the folder once the journal is gone: putting the patches back
    // now, with no journal, would leave a mix when killed.
    run = injected(inject(first("fsync", trace.journalRemoved), "error=EIO") + killInRollback);
    scanAfter();
    EXPECT_EQ(describe(disc.state(), before, after), "after");

    // Every patch from the middle on fails, and so does putting the bytes back: the journal is
    // kept, and the next scan restores from it.
    const int half = firstPatch.n + pwrites / 2;
    run = injected("-e inject=pwrite64:error=EIO:when=" + std::to_string(half) + "+");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(txn::kFailedJournalKept), std::string::npos) << run.err;
    EXPECT_TRUE(disc.hasJournal());
    EXPECT_TRUE(scanAfter());
    EXPECT_EQ(describe(disc.state(), before, after), "before");

    // A kill halfway, then a kill of the scan that restores: the scan after it restores again.
    injected(inject(Step{"pwrite64", half, 0}, "signal=SIGKILL"));
    ASSERT_TRUE(disc.hasJournal());
    run = fixtures::runCommand(std::string("strace -f -qq -o /dev/null -e trace=pwrite64 ") +
                               "-e inject=pwrite64:signal=SIGKILL:when=2 " + TROVIK_CLI + " " +
                               disc.path());
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(disc.hasJournal());
    EXPECT_TRUE(scanAfter());
    EXPECT_EQ(describe(disc.state(), before, after), "before");
}

}  // namespace
