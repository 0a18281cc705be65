// A write killed on an ext4 file system that then comes back on another loop device, as a USB
// disk re-plugged after a crash does: other device numbers, the same names. The next scan puts
// the disc back as it was. Needs root and loop devices; skipped without them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/cli_disc.h"
#include "support/disc_builder.h"
#include "support/loop_disk.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace {

namespace fs = std::filesystem;
using fixtures::CommandResult;
using fixtures::runCommand;
using nlohmann::json;

using fixtures::kEdit;

dev_t deviceOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_dev;
}

TEST(Remount, AWriteKilledThenRemountedFromAnotherLoopDeviceIsUndoneByTheScan) {
    fixtures::LoopDisk disk;
    if (!disk.usable()) GTEST_SKIP() << "needs root, losetup and mkfs.ext4";
    const fixtures::TempFolder state;
    const std::string env = "XDG_STATE_HOME=" + state.path() + " ";
    const std::string cli = std::string(TROVIK_CLI) + " --json ";
    const std::string movie = disk.mount() + "/movie";

    const auto build = [&] {
        fs::remove_all(movie);
        fs::create_directory(movie);
        fixtures::writeDisc(fixtures::cliDisc(), movie);
    };

    // Which pwrite64 calls go to the disc's files, as the paths strace -y shows.
    build();
    const fixtures::FolderFiles before = fixtures::readFolder(movie);
    const std::string trace = state.file("trace");
    const CommandResult first = runCommand(env + "strace -f -qq -y -o " + trace +
                                           " -e trace=pwrite64 " + cli + movie + kEdit);
    ASSERT_EQ(first.status, 0) << first.err;
    const fixtures::FolderFiles after = fixtures::readFolder(movie);
    ASSERT_NE(after, before);
    const std::vector<std::string> calls = fixtures::tracedCalls(trace);
    std::vector<bool> onDisc;
    for (const std::string& line : calls) {
        onDisc.push_back(line.find(movie + "/VTS_") != std::string::npos ||
                         line.find(movie + "/VIDEO_TS.") != std::string::npos);
    }
    // The 4th, or the first one after it that writes a disc file.
    std::size_t kill = 3;
    while (kill < onDisc.size() && !onDisc[kill]) ++kill;
    ASSERT_LT(kill, onDisc.size()) << ::testing::PrintToString(calls);
    ASSERT_TRUE(std::count(onDisc.begin(), onDisc.begin() + static_cast<long>(kill), true) > 0)
        << "no patch before the kill: nothing would be torn";
    RecordProperty("killed at pwrite64", static_cast<int>(kill + 1));

    build();
    const CommandResult killed =
        runCommand(env +
                   "strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=SIGKILL:"
                   "when=" +
                   std::to_string(kill + 1) + " " + cli + movie + kEdit);
    ASSERT_NE(killed.status, 0);
    ASSERT_TRUE(fs::exists(movie + "/" + txn::kJournalName));
    fixtures::FolderFiles torn = fixtures::readFolder(movie);
    torn.erase(txn::kJournalName);
    ASSERT_NE(torn, before);
    ASSERT_NE(torn, after);

    const dev_t mounted = deviceOf(movie);
    ASSERT_TRUE(disk.remountElsewhere());
    ASSERT_NE(deviceOf(movie), mounted);

    CommandResult run = runCommand(env + cli + movie);
    ASSERT_EQ(run.status, 0) << run.err;
    const json log = json::parse(run.out)["log"];
    EXPECT_NE(std::find(log.begin(), log.end(), txn::kInterruptedWriteUndone), log.end()) << log;
    EXPECT_EQ(fixtures::readFolder(movie), before);

    run = runCommand(env + cli + movie + kEdit);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixtures::readFolder(movie), after);
    run = runCommand(env + cli + movie + " --undo");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["undone"], true);
    EXPECT_EQ(fixtures::readFolder(movie), before);
}

}  // namespace
