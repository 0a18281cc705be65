// trovik-cli --undo: what it restores and how its report says so.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "editing/error_text.h"
#include "editing/undo.h"
#include "support/cli_disc.h"
#include "support/temp_folder.h"

namespace {

using fixtures::CommandResult;
using nlohmann::json;

TEST(CliUndo, UndoesTheLastWriteAndSaysSoOnlyWhenItDid) {
    const fixtures::CliDisc disc;
    const fixtures::DiscState pristine = disc.state();

    CommandResult run = fixtures::runCli("--json " + disc.path() + " --undo");
    EXPECT_EQ(run.status, 1);
    json report = json::parse(run.out);
    EXPECT_EQ(report["undone"], false);
    EXPECT_EQ(report["error"], editing::errorBoxText(editing::kNothingToUndo));
    EXPECT_EQ(disc.state(), pristine);

    ASSERT_EQ(fixtures::runCli(disc.path() + " --count 2 --lang 1=ru --write").status, 0);
    ASSERT_NE(disc.state(), pristine);
    run = fixtures::runCli("--json " + disc.path() + " --undo");
    EXPECT_EQ(run.status, 0) << run.err;
    report = json::parse(run.out);
    EXPECT_EQ(report["undone"], true);
    EXPECT_EQ(report["written"], false);
    EXPECT_EQ(report["log"].back(), editing::kUndone);
    EXPECT_EQ(disc.state(), pristine);

    run = fixtures::runCli("--json " + disc.path() + " --undo");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(json::parse(run.out)["undone"], false);
    EXPECT_EQ(disc.state(), pristine);
}

// A crash after a write leaves its undo record in place: the record is flushed, renamed into
// its folder, and then the folder is flushed, as strace sees the calls (paths shown by -y).
TEST(CliUndo, TheRecordsFolderIsFlushedAfterTheRecordIsPutInIt) {
    const fixtures::CliDisc disc;
    const fixtures::TempFolder traces;
    const std::string trace = traces.file("trace");
    const CommandResult run =
        fixtures::runCommand("strace -f -qq -y -e trace=rename,renameat,renameat2,fsync -o " +
                             trace + " " + TROVIK_CLI + " " + disc.path() + " --lang 1=ru --write");
    ASSERT_EQ(run.status, 0) << run.err;
    const fixtures::Bytes traced = fixtures::readFile(trace);
    const std::string calls(traced.begin(), traced.end());
    std::smatch renamed;
    ASSERT_TRUE(std::regex_search(
        calls, renamed,
        std::regex(
            R"re(renameat2?\([0-9]+<([^>]*)>, "[0-9a-f]+-[0-9]+-[0-9a-f]{32}\.undo\.new",[^\n]* = 0\n)re")))
        << calls;
    // With -y strace shows a descriptor's path in angle brackets: here, the folder's.
    const std::string after = renamed.suffix();
    EXPECT_NE(after.find("<" + renamed[1].str() + ">) = 0"), std::string::npos) << calls;
}

}  // namespace
