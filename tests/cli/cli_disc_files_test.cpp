// trovik-cli on folders and images (genisoimage -udf of a small disc) with second names, without
// backups, and renamed after an interrupted write. Judged by every file's whole bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/cli_disc.h"
#include "support/disc_builder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::CommandResult;
using nlohmann::json;

using fixtures::kEdit;

// Parses stdout as the JSON report and looks for an exact entry in its log array. The run must
// have used --json, or json::parse throws.
bool logHas(const CommandResult& run, const std::string& line) {
    const json log = json::parse(run.out)["log"];
    return std::find(log.begin(), log.end(), line) != log.end();
}

class CliDiscFiles : public ::testing::Test {
  protected:
    // Writes the small disc into root/VIDEO_TS, makes a UDF image of root with genisoimage and
    // keeps its bytes as pristine. The whole fixture is skipped when genisoimage is not found.
    void SetUp() override {
        if (fixtures::runCommand("command -v genisoimage").status != 0)
            GTEST_SKIP() << "no genisoimage";
        fs::create_directories(work.file("root/VIDEO_TS"));
        fixtures::writeDisc(fixtures::cliDisc(), work.file("root/VIDEO_TS"));
        const CommandResult made = fixtures::runCommand("genisoimage -quiet -udf -o " +
                                                        pristinePath + " " + work.file("root"));
        ASSERT_EQ(made.status, 0) << made.err;
        pristine = fixtures::readFile(pristinePath);
        reset();
    }
    // Empties the images folder, which removes hard links, journals and other images left by
    // earlier steps, then puts a fresh pristine disc.iso back.
    void reset() {
        for (const auto& entry : fs::directory_iterator(images.path())) fs::remove(entry);
        fixtures::writeFile(image, pristine);
    }
    // XDG_STATE_HOME points at the fixture's own state folder, so whatever the program keeps there
    // stays inside the test. path and args are joined directly, so args must begin with a blank or
    // be empty.
    CommandResult cli(const std::string& path, const std::string& args) const {
        return fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI +
                                    " --json " + path + args);
    }
    std::vector<std::string> imagesFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(images.path()))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are built in declaration order, so work and images exist before pristinePath and
    // image take paths inside them.
    fixtures::TempFolder work, images, state;
    std::string pristinePath = work.file("pristine.iso");
    std::string image = images.file("disc.iso");
    Bytes pristine;
};

TEST_F(CliDiscFiles, AnImageWithASecondNameIsRefusedAndNeitherNameChanges) {
    const fixtures::TempFolder elsewhere;
    // Three layouts: the written image with a second name in the same folder, with a second name
    // in another folder, and the second name written while disc.iso is the other name.
    const std::pair<std::string, std::string> links[] = {
        {image, images.file("hard.iso")},
        {image, elsewhere.file("backup.iso")},
        {images.file("hard.iso"), image},
    };
    for (const auto& [written, other] : links) {
        SCOPED_TRACE(written + " beside " + other);
        reset();
        // In each pair one side is disc.iso itself, so the other name is hard-linked to it and
        // both names share one file.
        if (other != image) fs::create_hard_link(image, other);
        if (written != image) fs::create_hard_link(image, written);
        const CommandResult run = cli(written, kEdit);
        EXPECT_EQ(run.status, 1);
        const json report = json::parse(run.out);
        EXPECT_EQ(report["written"], false);
        // The refusal names the file given on the command line, whichever of the two names that
        // is.
        EXPECT_NE(run.err.find(txn::kRefuseLinked), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(fs::path(written).filename().string()), std::string::npos)
            << run.err;
        // Because the names share one file, unchanged bytes under both names show that nothing was
        // written at all.
        EXPECT_EQ(fixtures::readFile(image), pristine);
        EXPECT_EQ(fixtures::readFile(other), pristine);
        fs::remove(other);
    }
}

TEST_F(CliDiscFiles, AnInterruptedWritesJournalIsHonouredAfterTheImageIsRenamed) {
    // Which pwrite64 calls patch the image, as strace -y shows their paths.
    const std::string trace = work.file("trace");
    // A first, complete run under strace records every pwrite64 call with its path, so the call to
    // kill later can be found.
    ASSERT_EQ(fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " strace -f -qq -y -o " +
                                   trace + " -e trace=pwrite64 " + TROVIK_CLI + " " + image + kEdit)
                  .status,
              0);
    const Bytes after = fixtures::readFile(image);
    ASSERT_NE(after, pristine);
    const std::vector<std::string> calls = fixtures::tracedCalls(trace);
    // n counts all traced pwrite64 calls, not only those to the image. kill ends up as the overall
    // number of the second call that patches the image, which is the number the injection below is
    // given.
    int n = 0, patches = 0, kill = 0;
    for (const std::string& line : calls) {
        ++n;
        // strace -y prints a descriptor as its number followed by the path in angle brackets, so
        // the image path followed by > picks out writes to the image.
        if (line.find(image + ">") == std::string::npos) continue;
        // The second patch: one is written, the image is torn.
        if (++patches == 2) kill = n;
    }
    ASSERT_GT(kill, 0) << ::testing::PrintToString(calls);

    // A fresh state folder, so the killed run does not start with anything the first run kept.
    fs::remove_all(state.path());
    fs::create_directory(state.path());
    reset();
    // The same edit runs again on a pristine image, with SIGKILL injected at that pwrite64, so the
    // process dies after the first patch and before the second.
    const CommandResult killed = fixtures::runCommand(
        "XDG_STATE_HOME=" + state.path() +
        " strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=SIGKILL:when=" +
        std::to_string(kill) + " " + TROVIK_CLI + " " + image + kEdit);
    ASSERT_NE(killed.status, 0);
    // The journal lies beside the image under the image's name plus a suffix. The torn bytes must
    // differ both from the pristine image and from the finished write.
    ASSERT_TRUE(fs::exists(image + "." + txn::kJournalName));
    const Bytes torn = fixtures::readFile(image);
    ASSERT_NE(torn, pristine);
    ASSERT_NE(torn, after);

    // Another image beside it, the same bytes as before the write: its scan and its write are
    // its own, and leave the torn image's journal in place.
    const std::string other = images.file("other.iso");
    fixtures::writeFile(other, pristine);
    // A scan of another image in the same folder must not report undoing an interrupted write,
    // because the journal belongs to the torn image.
    CommandResult run = cli(other, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(logHas(run, txn::kInterruptedWriteUndone)) << run.out;
    run = cli(other, kEdit);
    EXPECT_EQ(run.status, 0) << run.err;
    // The other image ends exactly as the complete first run left disc.iso, while the torn image
    // and its journal stay untouched.
    EXPECT_TRUE(fixtures::readFile(other) == after);
    EXPECT_TRUE(fixtures::readFile(image) == torn);
    ASSERT_TRUE(fs::exists(image + "." + txn::kJournalName));
    fs::remove(other);

    // Renamed, and a fresh copy put under its old name: the journal is the renamed image's.
    const std::string renamed = images.file("renamed.iso");
    // The journal keeps disc.iso's name while the torn bytes now live in renamed.iso. The scan of
    // the fresh copy under the old name must leave the journal for the renamed image.
    fs::rename(image, renamed);
    fixtures::writeFile(image, pristine);
    run = cli(image, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fixtures::readFile(image) == pristine);
    fs::remove(image);
    // Scanning the renamed image takes the journal as its own, undoes the torn write back to
    // pristine and removes the journal, so only renamed.iso is left.
    run = cli(renamed, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(logHas(run, txn::kInterruptedWriteUndone)) << run.out;
    EXPECT_EQ(fixtures::readFile(renamed), pristine);
    EXPECT_EQ(imagesFolder(), std::vector<std::string>{"renamed.iso"});

    // A full write after the recovery gives the same bytes as the first uninterrupted run, and the
    // scan after it must not roll that write back.
    run = cli(renamed, kEdit);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixtures::readFile(renamed), after);
    // Nothing left to roll the reported write back.
    run = cli(renamed, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fixtures::readFile(renamed), after);
    EXPECT_EQ(imagesFolder(), std::vector<std::string>{"renamed.iso"});
}

// `cp -al movie backup`: every file of the disc has a second name in the copy.
TEST_F(CliDiscFiles, AFolderCopiedWithHardLinksIsRefusedAndBothTreesKept) {
    const std::string movie = work.file("root/VIDEO_TS");
    const std::string backup = work.file("backup");
    ASSERT_EQ(fixtures::runCommand("cp -al " + movie + " " + backup).status, 0);
    const fixtures::FolderFiles before = fixtures::readFolder(movie);
    const CommandResult run = cli(movie, kEdit);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(json::parse(run.out)["written"], false);
    EXPECT_NE(run.err.find(txn::kRefuseLinked), std::string::npos) << run.err;
    // The refusal names a title-set information file of the folder. Both trees are then compared
    // whole to show nothing was written.
    EXPECT_NE(run.err.find("VTS_01_0.IFO"), std::string::npos) << run.err;
    EXPECT_EQ(fixtures::readFolder(movie), before);
    EXPECT_EQ(fixtures::readFolder(backup), before);
}

// Without backups an image's write changes the information files' bytes alone, to what the
// same write makes of them in a folder, and undo puts the image back byte for byte.
TEST_F(CliDiscFiles, AnImageWithoutBackupsHasItsInformationFilesAloneWritten) {
    const std::string movie = work.file("root/VIDEO_TS");
    // Deleting both .BUP files before genisoimage runs builds the image from a disc that has no
    // backups.
    fs::remove(movie + "/VTS_01_0.BUP");
    fs::remove(movie + "/VIDEO_TS.BUP");
    const fixtures::FolderFiles files = fixtures::readFolder(movie);
    const std::string bare = work.file("bare.iso");
    ASSERT_EQ(
        fixtures::runCommand("genisoimage -quiet -udf -o " + bare + " " + work.file("root")).status,
        0);
    const Bytes image = fixtures::readFile(bare);
    CommandResult run = cli(movie, kEdit);
    ASSERT_EQ(run.status, 0) << run.err;
    const fixtures::FolderFiles written = fixtures::readFolder(movie);

    // The expected image is the original with each information file's old bytes overwritten, in
    // place, by the bytes the folder write produced.
    Bytes expected = image;
    for (const char* name : {"VTS_01_0.IFO", "VIDEO_TS.IFO"}) {
        const Bytes& was = files.at(name);
        const auto at = std::search(image.begin(), image.end(), was.begin(), was.end());
        ASSERT_NE(at, image.end()) << name;
        // A second search starting one byte later must find nothing, so each file's bytes occur
        // exactly once and the place to overwrite is unambiguous.
        ASSERT_EQ(std::search(at + 1, image.end(), was.begin(), was.end()), image.end()) << name;
        std::copy(written.at(name).begin(), written.at(name).end(),
                  expected.begin() + (at - image.begin()));
    }
    // Makes sure the edit changed something, or the comparisons below would pass without proving
    // anything.
    ASSERT_NE(expected, image);

    run = cli(bare, kEdit);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fixtures::readFile(bare) == expected);
    // The args begin with a blank because cli joins the path and the arguments directly.
    run = cli(bare, " --undo");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(json::parse(run.out)["undone"], true);
    EXPECT_TRUE(fixtures::readFile(bare) == image);
}

}  // namespace
