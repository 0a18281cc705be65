// trovik-cli's restore of a file cut short from its backup, killed or failed at each call that
// changes a file's length or makes it durable: the disc holds the damaged file or its backup,
// bytes and length, and the scan after finishes what was cut off.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "support/cli_disc.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using nlohmann::json;

const std::string kCalls = "ftruncate,fsync";

class RestoreFaults : public ::testing::Test, protected fixtures::CliDiscRuns {
  protected:
    std::string ifo() const { return disc.file("VTS_01_0.IFO"); }

    // The disc anew, its title set's information file cut short, and no undo records.
    void damage() {
        disc.reset();
        fs::resize_file(ifo(), 1000);
        fs::remove_all(state.path() + "/trovik");
    }
    fixtures::CommandResult restore(const std::string& options) {
        damage();
        return traced("-e trace=" + kCalls + " " + options, " --restore-from-backup");
    }
    // The scan after: exit 0 and no journal left.
    void scanAfter() {
        const fixtures::CommandResult scan =
            fixtures::runCommand(env() + std::string(TROVIK_CLI) + " " + disc.path());
        EXPECT_EQ(scan.status, 0) << scan.err;
        EXPECT_FALSE(disc.hasJournal());
    }
};

TEST_F(RestoreFaults, AKillOrAnErrorAtAnyLengthChangeOrFlushLeavesTheFileWhole) {
    const std::string trace = traces.file("trace");
    ASSERT_EQ(restore("-o " + trace).status, 0);
    const Bytes backup = fixtures::readFile(disc.file("VTS_01_0.BUP"));
    ASSERT_EQ(fixtures::readFile(ifo()), backup);
    damage();
    const Bytes cut = fixtures::readFile(ifo());

    std::map<std::string, int> seen;
    int truncations = 0;
    for (const std::string& line : fixtures::tracedCalls(trace)) {
        const std::string name = line.substr(0, line.find('('));
        const std::string inject = "-o /dev/null -e inject=" + name + ":";
        const std::string when = ":when=" + std::to_string(++seen[name]);
        truncations += name == "ftruncate";
        SCOPED_TRACE(line);
        const fixtures::CommandResult killed = restore(inject + "signal=SIGKILL" + when);
        EXPECT_NE(killed.status, 0);
        const Bytes left = fixtures::readFile(ifo());
        EXPECT_TRUE(left == cut || left == backup) << left.size() << " bytes";
        scanAfter();
        const Bytes scanned = fixtures::readFile(ifo());
        EXPECT_TRUE(scanned == cut || scanned == backup) << scanned.size() << " bytes";

        const fixtures::CommandResult failed = restore(inject + "error=EIO" + when);
        const json report = json::parse(failed.out);
        EXPECT_FALSE(disc.hasJournal());
        EXPECT_EQ(fixtures::readFile(ifo()), report.value("restored", false) ? backup : cut)
            << failed.out;
    }
    EXPECT_EQ(truncations, 1);
    EXPECT_GE(seen["fsync"], 3);
}

}  // namespace
