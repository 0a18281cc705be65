// Two trovik-cli writes started together on one folder, many times over: one of them writes
// its edit whole, the other writes its own whole after it or is refused, never a blend.

#include <gtest/gtest.h>

#include "editing/write.h"
#include "support/cli_disc.h"
#include "txn/transaction.h"

namespace {

using fixtures::CliDisc;
using fixtures::CommandResult;
using fixtures::describe;
using fixtures::DiscState;
using fixtures::runCli;

// Both set the same fields, so either one's write over the other's leaves that one's edit.
const std::string& kFirst = fixtures::kEdit;
const std::string& kSecond = fixtures::kOtherEdit;

struct Writer {
    int status;
    std::string err;
};

Writer readWriter(const fixtures::TempFolder& outputs, const std::string& name) {
    const auto text = [&](const std::string& suffix) {
        const fixtures::Bytes bytes = fixtures::readFile(outputs.file(name + suffix));
        return std::string(bytes.begin(), bytes.end());
    };
    return {std::stoi(text(".status")), text(".err")};
}

TEST(TwoWriters, EachEndStateIsOneWritersWholeEdit) {
    CliDisc disc;
    const DiscState pristine = disc.state();
    ASSERT_EQ(runCli(disc.path() + kFirst).status, 0);
    const DiscState first = disc.state();
    ASSERT_EQ(runCli(disc.path() + kSecond).status, 0);
    disc.reset();
    ASSERT_EQ(runCli(disc.path() + kSecond).status, 0);
    const DiscState second = disc.state();
    ASSERT_EQ(runCli(disc.path() + kFirst).status, 0);
    ASSERT_EQ(disc.state(), first);
    ASSERT_NE(first, pristine);
    ASSERT_NE(second, pristine);

    const fixtures::TempFolder outputs;
    const auto start = [&](const std::string& name, const std::string& edit) {
        const std::string out = outputs.file(name);
        return "(" + std::string(TROVIK_CLI) + " " + disc.path() + edit + " >/dev/null 2>" + out +
               ".err; echo $? >" + out + ".status) & ";
    };
    int refused = 0;
    for (int pair = 0; pair < 50; ++pair) {
        SCOPED_TRACE("pair " + std::to_string(pair));
        disc.reset();
        const CommandResult run =
            fixtures::runCommand(start("a", kFirst) + start("b", kSecond) + "wait");
        ASSERT_EQ(run.status, 0);
        const Writer a = readWriter(outputs, "a");
        const Writer b = readWriter(outputs, "b");
        ASSERT_TRUE(a.status == 0 || b.status == 0) << a.err << b.err;
        for (const Writer& w : {a, b}) {
            if (w.status == 0) continue;
            ++refused;
            EXPECT_EQ(w.status, 1);
            EXPECT_TRUE(w.err.find(txn::kRefuseBusy) != std::string::npos ||
                        w.err.find(txn::kRefuseStale) != std::string::npos)
                << w.err;
        }
        const DiscState now = disc.state();
        EXPECT_TRUE(now == first || now == second) << describe(now, pristine, first);
        if (b.status != 0) {
            EXPECT_EQ(now, first);
        }
        if (a.status != 0) {
            EXPECT_EQ(now, second);
        }
        EXPECT_FALSE(disc.hasJournal());
    }
    // Otherwise the runs never overlapped and the test showed nothing.
    EXPECT_GT(refused, 0);
    RecordProperty("refused", refused);
}

}  // namespace
