// A disc that can be read but not changed where it is: the scan's first open fails, and the
// message says to copy the VIDEO_TS folder first.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/disc_builder.h"
#include "editing/scan.h"
#include "support/read_only_mount.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class ReadOnlyDisc : public ::testing::Test {
  protected:
    void SetUp() override {
        fixtures::TitleSet ts;
        ts.hours = 0x01;
        ts.streams = {{"ru"}};
        fixtures::Disc disc = fixtures::discWith({ts});
        disc.upperCase = true;
        disc_ = folder.file("VIDEO_TS");
        fs::create_directory(disc_);
        fixtures::writeDisc(disc, disc_);
    }

    // trovik-cli's stderr, expecting a failed scan.
    std::string failedScan(const std::string& prefix, const std::string& path) {
        const fixtures::CommandResult run =
            fixtures::runCommand(prefix + std::string(TROVIK_CLI) + " " + path);
        EXPECT_EQ(run.status, 1) << run.err;
        return run.err;
    }

    fixtures::TempFolder folder;
    std::string disc_;
};

const std::string kHintLine = "trovik-cli: " + editing::kCopyReadOnlyDisc + "\n";

TEST_F(ReadOnlyDisc, FilesWithoutWritePermissionGetTheHint) {
    for (const auto& entry : fs::directory_iterator(disc_)) {
        fs::permissions(entry.path(),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(folder.path(), fs::perms::all);
    // As root, files without write permission are writable; an unprivileged user meets them.
    const std::string err =
        failedScan("setpriv --reuid=65534 --regid=65534 --clear-groups ", disc_);
    EXPECT_EQ(err, "trovik-cli: VIDEO_TS.IFO: File access denied.\n" + kHintLine);
}

TEST_F(ReadOnlyDisc, AReadOnlyMountGetsTheHint) {
    const fixtures::ReadOnlyMount mount(folder.path());
    if (!mount.available()) GTEST_SKIP() << "no bind mounts here";
    const std::string err = failedScan("", mount.path() + "/VIDEO_TS");
    EXPECT_EQ(err, "trovik-cli: VIDEO_TS.IFO: File access denied.\n" + kHintLine);
}

TEST_F(ReadOnlyDisc, AFileThatCannotBeReadEitherGetsNoHint) {
    fs::permissions(disc_ + "/VIDEO_TS.IFO", fs::perms::none);
    fs::permissions(folder.path(), fs::perms::all);
    const std::string err =
        failedScan("setpriv --reuid=65534 --regid=65534 --clear-groups ", disc_);
    EXPECT_EQ(err, "trovik-cli: VIDEO_TS.IFO: File access denied.\n");
}

}  // namespace
