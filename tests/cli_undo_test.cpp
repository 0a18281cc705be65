// trovik-cli --undo: what it restores and how its report says so.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli_disc.h"
#include "editing/error_text.h"
#include "editing/undo.h"

namespace {

using fixtures::CommandResult;
using nlohmann::json;

// Three undo runs around one write: first with no record, then with the write's record, then after
// that record is used. Every run must leave the disc as it was read at the start.
TEST(CliUndo, UndoesTheLastWriteAndSaysSoOnlyWhenItDid) {
    const fixtures::CliDisc disc;
    const fixtures::DiscState pristine = disc.state();

    // With no earlier write, the undo exits with status 1. Its JSON report carries the message in
    // the form errorBoxText gives it.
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

    // A second undo finds nothing to undo, so one write can be undone only once.
    run = fixtures::runCli("--json " + disc.path() + " --undo");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(json::parse(run.out)["undone"], false);
    EXPECT_EQ(disc.state(), pristine);
}

}  // namespace
