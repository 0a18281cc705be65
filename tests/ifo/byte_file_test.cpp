/*
 * Checks how ByteFile opens and reads a file in a disc folder, and how DiscSource checks the
 * folder and lists its entries. Names are looked up without regard to case. The exact spelling
 * wins; when it is absent, the smallest spelling is taken. Failures arrive as IoError, whose
 * runtime error or system code and file name are checked through fixtures::expectError. Every test
 * works in a fresh TempFolder that ByteFileTest::open reads from, following symlinks unless
 * Links::kRefuse is passed.
 */
#include "ifo/byte_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "ifo/io_error.h"
#include "support/disc_builder.h"
#include "support/expect_error.h"
#include "support/temp_folder.h"

namespace {

using fixtures::Bytes;
using ifo::ByteFile;
using ifo::DiscSource;
using ifo::IoError;
using ifo::RuntimeError;

// fromErrno keeps the errno as a system_category code while what() gives the runtime's message.
// EACCES, EPERM and EROFS all give File access denied, and errnos without a message of their own
// read as I/O error and the number, so EIO gives I/O error 5.
TEST(IoError, CarriesTheSystemsCodeAndTheRuntimesMessage) {
    struct Case {
        int error;
        const char* message;
    };
    const Case cases[] = {
        {ENOENT, "File not found"},      {EACCES, "File access denied"},
        {EPERM, "File access denied"},   {EROFS, "File access denied"},
        {EMFILE, "Too many open files"}, {ENFILE, "Too many open files"},
        {ENOSPC, "Disk full"},           {EIO, "I/O error 5"},
        {EISDIR, "I/O error 21"},        {ENETUNREACH, "I/O error 101"},
    };
    for (const Case& c : cases) {
        const IoError error = IoError::fromErrno(c.error, "/d/VTS_01_0.BUP");
        EXPECT_EQ(error.code(), std::error_code(c.error, std::system_category())) << c.error;
        EXPECT_STREQ(error.what(), c.message) << c.error;
        EXPECT_EQ(error.file(), "/d/VTS_01_0.BUP");
    }
    // EIO and "File access denied" share the runtime's number 5, never the code.
    EXPECT_NE(IoError::fromErrno(EIO).code(), IoError(RuntimeError::kAccessDenied).code());
    // An IoError made from a runtime error alone carries that error's message.
    EXPECT_STREQ(IoError(RuntimeError::kReadBeyondEnd).what(), "Read beyond end of file");
    EXPECT_STREQ(IoError(RuntimeError::kDiskFull).what(), "Disk full");
}

// Builds the code that expectError compares against for failures passed straight on from the
// system.
std::error_code systemCode(int error) { return {error, std::system_category()}; }

class ByteFileTest : public ::testing::Test {
  protected:
    ByteFile open(const std::string& name, ByteFile::Links links = ByteFile::Links::kFollow) const {
        return ByteFile::open(DiscSource::folder(folder.path()), name, links);
    }
    fixtures::TempFolder folder;
};

// With both VIDEO_TS.IFO and video_ts.ifo present, each exact name opens its own file, and
// spellings lists both case variants.
TEST_F(ByteFileTest, FindsNamesWithoutRegardToCaseAndPrefersTheExactSpelling) {
    fixtures::writeFile(folder.file("VIDEO_TS.IFO"), {1, 2, 3});
    EXPECT_EQ(open("video_ts.ifo").readAll(), (Bytes{1, 2, 3}));

    fixtures::writeFile(folder.file("video_ts.ifo"), {9, 9, 9});
    EXPECT_EQ(open("video_ts.ifo").readAll(), (Bytes{9, 9, 9}));
    EXPECT_EQ(open("VIDEO_TS.IFO").readAll(), (Bytes{1, 2, 3}));
    EXPECT_EQ(DiscSource::folder(folder.path()).spellings("VIDEO_ts.ifo").size(), 2u);
}

TEST_F(ByteFileTest, WithoutTheExactSpellingTheSmallestIsTakenWhateverTheListingOrder) {
    // A folder lists its entries in an order of its own (hash order on ext4, newest first on
    // tmpfs). The smallest spelling of "ab.ifo" is paired with each other one, made before or
    // after it, until the listing has shown it both first and last.
    const std::string smallest = "AB.IFO";
    // Lowercases the letters picked by the bits of lowerLetters and skips the dot, with bit 0 for
    // A through bit 4 for O; for example, 3 gives ab.IFO and 30 gives Ab.ifo.
    const auto spelling = [](int lowerLetters) {
        std::string name = "AB.IFO";
        for (int k = 0, bit = 0; k < static_cast<int>(name.size()); ++k) {
            if (name[k] == '.') continue;
            if (lowerLetters & (1 << bit++)) name[k] = static_cast<char>(name[k] - 'A' + 'a');
        }
        return name;
    };
    bool listedFirst = false, listedLast = false;
    // Counts 1 to 30 give every spelling except the smallest (0) and ab.ifo (31), which is the
    // exact name opened below and would win anyway; the loop stops once the smallest has been
    // listed both first and last.
    for (int lower = 1; lower < 31 && !(listedFirst && listedLast); ++lower) {
        const std::string other = spelling(lower);
        SCOPED_TRACE(other);
        // Odd counts create the smallest spelling first and even counts create it second, so the
        // order of creation varies as well.
        for (const std::string& name :
             lower % 2 ? std::vector{smallest, other} : std::vector{other, smallest}) {
            // The smallest spelling holds byte 1 and the other holds byte 2, so the read below
            // shows which file was chosen.
            fixtures::writeFile(folder.file(name), Bytes(1, name == smallest ? 1 : 2));
        }
        const std::vector<DiscSource::Entry> listed = DiscSource::folder(folder.path()).entries();
        ASSERT_EQ(listed.size(), 2u);
        (listed.front().name == smallest ? listedFirst : listedLast) = true;
        EXPECT_EQ(open("ab.ifo").readAll(), (Bytes{1}));
        // Both files are removed so that the next pair is alone in the folder, as the size check
        // expects.
        std::filesystem::remove(folder.file(smallest));
        std::filesystem::remove(folder.file(other));
    }
    EXPECT_TRUE(listedFirst && listedLast) << "the folder listed the spellings one way only";
}

TEST_F(ByteFileTest, ReadsWithoutCreating) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2, 3, 4});
    // read(1, 2) takes two bytes from offset 1, here bytes 2 and 3.
    EXPECT_EQ(open("a.ifo").read(1, 2), (Bytes{2, 3}));
    // The error names the missing file as B.IFO, in capitals, though it was asked for as b.ifo.
    fixtures::expectError([&] { open("b.ifo"); }, RuntimeError::kFileNotFound, "B.IFO");
    EXPECT_FALSE(std::filesystem::exists(folder.file("b.ifo")));
}

TEST_F(ByteFileTest, ReadAtOrBeyondTheEndFails) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2});
    ByteFile file = open("a.ifo");
    // Reading two bytes from offset 1 of a 2-byte file passes the end and fails as read beyond
    // end; a position at kPositionLimit fails with EINVAL instead; after both, the size is still
    // 2.
    fixtures::expectError([&] { file.read(1, 2); }, RuntimeError::kReadBeyondEnd, "a.ifo");
    fixtures::expectError([&] { file.read(ByteFile::kPositionLimit, 1); }, systemCode(EINVAL),
                          "a.ifo");
    EXPECT_EQ(file.size(), 2u);
}

TEST_F(ByteFileTest, OpensOnlyRegularFilesAndFollowsLinksOnlyWhenAllowed) {
    std::filesystem::create_directory(folder.file("dir.ifo"));
    ASSERT_EQ(::mkfifo(folder.file("fifo.ifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", folder.file("null.ifo"));
    std::filesystem::create_symlink(folder.file("missing"), folder.file("dangling.ifo"));
    // A directory, a FIFO and a link to /dev/null are all refused as access denied.
    for (const char* name : {"dir.ifo", "fifo.ifo", "null.ifo"}) {
        SCOPED_TRACE(name);
        fixtures::expectError([&] { open(name); }, RuntimeError::kAccessDenied, name);
    }
    // A dangling link fails with ENOENT rather than access denied.
    fixtures::expectError([&] { open("dangling.ifo"); }, systemCode(ENOENT), "dangling.ifo");

    fixtures::writeFile(folder.file("real.ifo"), {5});
    std::filesystem::create_symlink(folder.file("real.ifo"), folder.file("alias.ifo"));
    EXPECT_EQ(open("alias.ifo").readAll(), (Bytes{5}));
    // The same link that was followed by default fails with ELOOP under kRefuse.
    fixtures::expectError([&] { open("alias.ifo", ByteFile::Links::kRefuse); }, systemCode(ELOOP),
                          "alias.ifo");
}

// Root may write a file of mode 0444; nobody may write an immutable one.
TEST_F(ByteFileTest, AnImmutableFileIsRead) {
    fixtures::writeFile(folder.file("a.ifo"), {1});
    fixtures::ImmutableFile guard(folder.file("a.ifo"));
    // Skipped where the guard could not set the immutable flag.
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    EXPECT_EQ(open("a.ifo").readAll(), (Bytes{1}));
}

TEST_F(ByteFileTest, FolderChecks) {
    EXPECT_NO_THROW(DiscSource::folder(folder.path()));
    // The folder must exist (ENOENT otherwise) and must be a directory (ENOTDIR otherwise).
    fixtures::expectError([&] { DiscSource::folder(folder.file("none")); }, systemCode(ENOENT),
                          "none");
    fixtures::writeFile(folder.file("plain"), {1});
    fixtures::expectError([&] { DiscSource::folder(folder.file("plain")); }, systemCode(ENOTDIR),
                          "plain");
}

}  // namespace
