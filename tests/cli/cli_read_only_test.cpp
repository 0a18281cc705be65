// A disc that can be read but not changed where it is: the scan reads it, and a write is
// refused before anything is touched, saying to copy the VIDEO_TS folder first.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "editing/disc_place.h"
#include "support/disc_builder.h"
#include "support/read_only_mount.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kRefusal = "trovik-cli: VIDEO_TS.IFO: " + editing::kCopyReadOnlyDisc + ".\n";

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

    // trovik-cli's stderr, expecting it to fail.
    std::string failed(const std::string& prefix, const std::string& arguments) {
        const fixtures::CommandResult run =
            fixtures::runCommand(prefix + std::string(TROVIK_CLI) + " " + arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        return run.err;
    }
    // The scan reads the disc; the write is refused.
    void expectReadNotWritten(const std::string& prefix, const std::string& path) {
        const fixtures::CommandResult scan =
            fixtures::runCommand(prefix + std::string(TROVIK_CLI) + " " + path);
        EXPECT_EQ(scan.status, 0) << scan.err;
        EXPECT_NE(scan.out.find("Русский"), std::string::npos) << scan.out;
        EXPECT_EQ(failed(prefix, path + " --lang 1=en --write"), kRefusal);
    }

    fixtures::TempFolder folder;
    std::string disc_;
};

TEST_F(ReadOnlyDisc, FilesWithoutWritePermissionAreReadAndTheWriteRefused) {
    for (const auto& entry : fs::directory_iterator(disc_)) {
        fs::permissions(entry.path(),
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(folder.path(), fs::perms::all);
    // As root, files without write permission are writable; an unprivileged user meets them.
    expectReadNotWritten("setpriv --reuid=65534 --regid=65534 --clear-groups ", disc_);
}

TEST_F(ReadOnlyDisc, AReadOnlyMountIsReadAndTheWriteRefused) {
    const fixtures::ReadOnlyMount mount(folder.path());
    if (!mount.available()) GTEST_SKIP() << "no bind mounts here";
    expectReadNotWritten("", mount.path() + "/VIDEO_TS");
}

TEST_F(ReadOnlyDisc, AFileThatCannotBeReadEitherGetsNoHint) {
    fs::permissions(disc_ + "/VIDEO_TS.IFO", fs::perms::none);
    fs::permissions(folder.path(), fs::perms::all);
    const std::string err = failed("setpriv --reuid=65534 --regid=65534 --clear-groups ", disc_);
    EXPECT_EQ(err, "trovik-cli: VIDEO_TS.IFO: File access denied.\n");
}

}  // namespace
