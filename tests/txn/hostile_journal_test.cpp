// What recovery and undo find on disk after a cut, read as claims: a journal copied with the
// folder, an undo store that cannot be changed, a record another write is still saving, an undo
// that finds an interrupted write, a report nobody can read, a read-only copy holding a journal.
// trovik-cli is killed or stopped at the file call that leaves each of these states.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "editing/undo.h"
#include "support/cli_disc.h"
#include "support/read_only_mount.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace {

namespace fs = std::filesystem;
using fixtures::CliDisc;
using fixtures::CommandResult;
using fixtures::DiscState;
using nlohmann::json;

using fixtures::kEdit;
const std::string kOtherEdit = " --count 2 --lang 1=fr --lang 2=it --write";
// The journal's own name as strace shows it, not its temporary one.
const std::string kJournalArgument = "\"" + txn::kJournalName + "\"";
const std::string kRecordArgument = ".undo\"";
// The record's temporary file, as strace -y shows a descriptor.
const std::string kSavingRecordFile = ".undo.new>";

bool contains(const json& list, const std::string& text) {
    for (const json& item : list) {
        if (item.get<std::string>().find(text) != std::string::npos) return true;
    }
    return false;
}

class Hostile : public ::testing::Test {
  protected:
    std::string env() const { return "XDG_STATE_HOME=" + state.path() + " "; }
    std::string records() const { return state.path() + "/trovik/undo"; }

    CommandResult cli(const std::string& path, const std::string& args) const {
        return fixtures::runCommand(env() + TROVIK_CLI + " --json " + path + args);
    }
    // `cli` with its report parsed; the run must have printed one.
    json report(const std::string& path, const std::string& args, int status) const {
        const CommandResult run = cli(path, args);
        EXPECT_EQ(run.status, status) << run.out << run.err;
        return json::parse(run.out);
    }

    // Which `call` of a run of trovik-cli on `path` with `args` (counted from 1 in the process)
    // is the first whose traced line holds `argument`. The run goes through whole.
    int callNaming(const std::string& call, const std::string& argument, const std::string& path,
                   const std::string& args) const {
        const std::string trace = traces.file("trace");
        const CommandResult run =
            fixtures::runCommand(env() + "strace -f -qq -y -o " + trace + " -e trace=" + call +
                                 " " + TROVIK_CLI + " " + path + args);
        EXPECT_EQ(run.status, 0) << run.err;
        const fixtures::Bytes bytes = fixtures::readFile(trace);
        std::istringstream lines(std::string(bytes.begin(), bytes.end()));
        int n = 0;
        for (std::string line; std::getline(lines, line);) {
            ++n;
            if (line.find(argument) != std::string::npos) return n;
        }
        ADD_FAILURE() << "no " << call << " naming " << argument;
        return 0;
    }
    CommandResult killedAt(const std::string& call, int n, const std::string& path,
                           const std::string& args) const {
        return fixtures::runCommand(
            env() + "strace -f -qq -o /dev/null -e trace=" + call + " -e inject=" + call +
            ":signal=SIGKILL:when=" + std::to_string(n) + " " + TROVIK_CLI + " " + path + args);
    }

    // The disc after `kEdit`, then `kOtherEdit` killed once its record is saved, just before
    // its journal is removed: the journal still there, and the record too.
    void writeThenKillAfterTheRecord() {
        ASSERT_EQ(cli(disc.path(), kEdit).status, 0);
        first = disc.state();
        const int removal = callNaming("unlinkat", kJournalArgument, disc.path(), kOtherEdit);
        ASSERT_EQ(report(disc.path(), " --undo", 0)["undone"], true);
        ASSERT_EQ(disc.state(), first);
        ASSERT_NE(killedAt("unlinkat", removal, disc.path(), kOtherEdit).status, 0);
        ASSERT_TRUE(disc.hasJournal());
        ASSERT_EQ(recordNames().size(), 2u);
    }
    std::vector<std::string> recordNames() const {
        std::vector<std::string> names;
        if (!fs::exists(records())) return names;
        for (const auto& entry : fs::directory_iterator(records()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    CliDisc disc;
    fixtures::TempFolder state, traces;
    const DiscState pristine = disc.state();
    DiscState first;
};

// A journal copied with the folder (a backup taken after the cut) names its write by a random
// id: recovering the backup later never drops the record a newer write on the original got,
// whatever that record is called.
TEST_F(Hostile, ABackedUpJournalNeverDropsALaterWritesRecord) {
    writeThenKillAfterTheRecord();
    const fixtures::TempFolder backups;
    const std::string backup = backups.file("backup");
    fs::copy(disc.path(), backup);
    ASSERT_TRUE(fs::exists(backup + "/" + txn::kJournalName));

    EXPECT_TRUE(contains(report(disc.path(), "", 0)["log"], txn::kInterruptedWriteUndone));
    EXPECT_EQ(disc.state(), first);
    ASSERT_EQ(recordNames().size(), 1u);
    ASSERT_EQ(cli(disc.path(), kOtherEdit).status, 0);
    const DiscState third = disc.state();
    const std::vector<std::string> kept = recordNames();
    ASSERT_EQ(kept.size(), 2u);

    EXPECT_TRUE(contains(report(backup, "", 0)["log"], txn::kInterruptedWriteUndone));
    EXPECT_FALSE(fs::exists(backup + "/" + txn::kJournalName));
    EXPECT_EQ(recordNames(), kept);
    EXPECT_EQ(disc.state(), third);
    EXPECT_EQ(report(disc.path(), " --undo", 0)["undone"], true);
    EXPECT_EQ(disc.state(), first);
}

// chattr +i on a folder for as long as the guard lives; `available()` is false where the file
// system or this process cannot set it.
class Immutable {
  public:
    explicit Immutable(std::string folder) : folder_(std::move(folder)) {
        set_ = fixtures::runCommand("chattr +i " + folder_).status == 0;
    }
    ~Immutable() { lift(); }
    bool available() const { return set_; }
    void lift() {
        if (set_) fixtures::runCommand("chattr -i " + folder_);
        set_ = false;
    }

  private:
    std::string folder_;
    bool set_ = false;
};

// The disc is put back and its journal removed although its write's record cannot be dropped;
// that is a warning, and the next undo finds the record's write undone already.
TEST_F(Hostile, AReadOnlyUndoStoreStillLetsTheScanRecover) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for chattr";
    writeThenKillAfterTheRecord();
    Immutable locked(records());
    if (!locked.available()) GTEST_SKIP() << "chattr +i does not work here";
    std::error_code refused;
    ASSERT_FALSE(fs::remove(records() + "/" + recordNames()[1], refused));

    const json scanned = report(disc.path(), "", 0);
    EXPECT_TRUE(contains(scanned["log"], txn::kInterruptedWriteUndone)) << scanned;
    EXPECT_TRUE(contains(scanned["warnings"], txn::kRecordNotDroppedAfterRecovery)) << scanned;
    EXPECT_EQ(disc.state(), first);
    EXPECT_FALSE(disc.hasJournal());
    EXPECT_EQ(recordNames().size(), 2u);

    locked.lift();
    const json stale = report(disc.path(), " --undo", 0);
    EXPECT_EQ(stale["undone"], false) << stale;
    EXPECT_TRUE(contains(stale["log"], editing::kAlreadyUndone)) << stale;
    EXPECT_EQ(disc.state(), first);
    EXPECT_EQ(report(disc.path(), " --undo", 0)["undone"], true);
    EXPECT_EQ(disc.state(), pristine);
}

// An undo that finds an interrupted write rolls it back, and that is all it undoes.
TEST_F(Hostile, AnUndoAfterAKilledWriteRollsBackThatWriteOnly) {
    ASSERT_EQ(cli(disc.path(), kEdit).status, 0);
    first = disc.state();
    ASSERT_NE(killedAt("pwrite64", 3, disc.path(), kOtherEdit).status, 0);
    ASSERT_TRUE(disc.hasJournal());
    ASSERT_NE(disc.state(), first);

    const json undone = report(disc.path(), " --undo", 0);
    EXPECT_EQ(undone["recovered"], true) << undone;
    EXPECT_EQ(undone["undone"], true) << undone;
    EXPECT_TRUE(contains(undone["log"], txn::kInterruptedWriteUndone)) << undone;
    EXPECT_FALSE(contains(undone["log"], editing::kUndone)) << undone;
    EXPECT_EQ(disc.state(), first);
    EXPECT_FALSE(disc.hasJournal());

    EXPECT_EQ(report(disc.path(), " --undo", 0)["recovered"], false);
    EXPECT_EQ(disc.state(), pristine);
}

// A write whose disc already held part of its edit: the files that held it are members the
// write left as they were, whose record says the same of before and after. An undo of it cut
// off after its commit leaves that record; they do not keep it from being found undone.
TEST_F(Hostile, AnUndoCutOffAfterItsCommitDoesNotBlockTheNextOne) {
    // The manager's files as the edit leaves them, over a title set as it was.
    const CliDisc edited;
    const fixtures::TempFolder elsewhere;
    ASSERT_EQ(fixtures::runCommand("XDG_STATE_HOME=" + elsewhere.path() + " " + TROVIK_CLI + " " +
                                   edited.path() + kEdit)
                  .status,
              0);
    for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"})
        fs::copy_file(edited.file(name), disc.file(name), fs::copy_options::overwrite_existing);
    const DiscState before = disc.state();
    ASSERT_EQ(cli(disc.path(), kEdit).status, 0);
    const DiscState after = disc.state();
    ASSERT_NE(after[0], before[0]);
    ASSERT_EQ(after[2], before[2]);

    const int drop = callNaming("unlinkat", kRecordArgument, disc.path(), " --undo");
    ASSERT_EQ(disc.state(), before);
    ASSERT_EQ(cli(disc.path(), kEdit).status, 0);
    ASSERT_NE(killedAt("unlinkat", drop, disc.path(), " --undo").status, 0);
    ASSERT_EQ(disc.state(), before);
    ASSERT_EQ(recordNames().size(), 1u);

    const json stale = report(disc.path(), " --undo", 0);
    EXPECT_EQ(stale["undone"], false) << stale;
    EXPECT_TRUE(contains(stale["log"], editing::kAlreadyUndone)) << stale;
    EXPECT_TRUE(recordNames().empty());
    EXPECT_EQ(disc.state(), before);
    // And a later write is undone as any other.
    ASSERT_EQ(cli(disc.path(), kEdit).status, 0);
    EXPECT_EQ(report(disc.path(), " --undo", 0)["undone"], true);
    EXPECT_EQ(disc.state(), before);
}

// The process id of the trovik-cli whose command line holds `text`; 0 when there is none.
pid_t cliRunning(const std::string& text) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        if (fs::read_symlink(entry.path() / "exe", error) != fs::path(TROVIK_CLI)) continue;
        std::ifstream in(entry.path() / "cmdline");
        const std::string line((std::istreambuf_iterator<char>(in)), {});
        if (line.find(text) != std::string::npos) return std::stoi(name);
    }
    return 0;
}

// Whether the process is stopped (by a signal or for its tracer).
bool stopped(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(in)), {});
    const std::size_t state = line.rfind(')') + 2;
    return state < line.size() && (line[state] == 'T' || line[state] == 't');
}

// Waits, for a bounded while, for `ready`; false when it never came.
bool waitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 3000; ++i) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The undo store is shared by every disc: a write of another disc that opens it while this
// write's record is still being saved leaves that record alone. The write is stopped once its
// record's temporary file is flushed, before the rename that puts it in place.
TEST_F(Hostile, AnotherDiscsWriteLeavesARecordBeingSaved) {
    const CliDisc other;
    const int flush = callNaming("fsync", kSavingRecordFile, disc.path(), kEdit);
    ASSERT_EQ(report(disc.path(), " --undo", 0)["undone"], true);
    fs::remove_all(state.path() + "/trovik");

    const std::string out = traces.file("stalled");
    const CommandResult started = fixtures::runCommand(
        "( " + env() + "strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:signal=" +
        "SIGSTOP:when=" + std::to_string(flush) + " " + TROVIK_CLI + " --json " + disc.path() +
        kEdit + " >" + out + ".out 2>" + out + ".err; echo $? >" + out + ".status) &");
    ASSERT_EQ(started.status, 0);
    const auto saving = [&] {
        const std::vector<std::string> names = recordNames();
        return std::any_of(names.begin(), names.end(),
                           [](const std::string& name) { return name.ends_with(".undo.new"); });
    };
    // Stopped for good, not at one of the stops of its tracing.
    pid_t stalled = 0;
    int stillStopped = 0;
    ASSERT_TRUE(waitFor([&] {
        stalled = cliRunning(disc.path());
        stillStopped = stalled != 0 && saving() && stopped(stalled) ? stillStopped + 1 : 0;
        return stillStopped == 10;
    })) << "the write never stopped while saving its record";

    EXPECT_EQ(cli(other.path(), kEdit).status, 0);
    EXPECT_TRUE(saving());
    // Until it has run to its end: a continue sent before its stop would leave it stopped.
    ASSERT_TRUE(waitFor([&] {
        ::kill(stalled, SIGCONT);
        return fs::exists(out + ".status") && fs::file_size(out + ".status") > 0;
    }));
    EXPECT_EQ(fixtures::readFile(out + ".status"), fixtures::Bytes({'0', '\n'}));
    const fixtures::Bytes printed = fixtures::readFile(out + ".out");
    const json written = json::parse(std::string(printed.begin(), printed.end()));
    EXPECT_EQ(written["written"], true);
    EXPECT_FALSE(contains(written["warnings"], txn::kUndoNotKept)) << written;
    EXPECT_EQ(recordNames().size(), 2u);
    EXPECT_EQ(report(disc.path(), " --undo", 0)["undone"], true);
    EXPECT_EQ(disc.state(), pristine);
}

// A report that cannot be printed fails the run, and the line on stderr says the write itself
// is done.
TEST_F(Hostile, AReportThatCannotBeWrittenFailsTheRunButNotTheWrite) {
    const CliDisc reference;
    ASSERT_EQ(cli(reference.path(), kEdit).status, 0);
    fs::remove_all(state.path() + "/trovik");
    const CommandResult run = fixtures::runCommand("{ " + env() + TROVIK_CLI + " --json " +
                                                   disc.path() + kEdit + " >/dev/full; }");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("trovik-cli: ")) << run.err;
    EXPECT_NE(run.err.find("Сама запись"), std::string::npos) << run.err;
    EXPECT_EQ(disc.state(), reference.state());
    EXPECT_FALSE(disc.hasJournal());
}

// A copy on read-only media that holds an interrupted write can only be rolled back where it
// can be written: the scan says so, and changes nothing.
TEST_F(Hostile, AReadOnlyCopyHoldingAJournalSaysWhereToRollItBack) {
    ASSERT_NE(killedAt("pwrite64", 3, disc.path(), kEdit).status, 0);
    ASSERT_TRUE(disc.hasJournal());
    const fixtures::FolderFiles torn = fixtures::readFolder(disc.path());
    const fixtures::ReadOnlyMount mount(disc.path());
    if (!mount.available()) GTEST_SKIP() << "no bind mounts here";
    for (const std::string& args : {std::string(), kEdit}) {
        SCOPED_TRACE(args);
        const CommandResult run = cli(mount.path(), args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(txn::kJournalOnReadOnly), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(txn::kJournalName), std::string::npos) << run.err;
        EXPECT_EQ(fixtures::readFolder(disc.path()), torn);
    }
}

}  // namespace
