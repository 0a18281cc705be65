// A disc's files read through the storage: names found whatever their case, reads that stay
// inside the file, only regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "editing/disc_files.h"
#include "ifo/image_source.h"
#include "ifo/io_error.h"
#include "support/disc_builder.h"
#include "support/expect_error.h"
#include "support/temp_folder.h"

namespace {

using editing::DiscFile;
using fixtures::Bytes;
using ifo::DiscSource;
using ifo::RuntimeError;

std::error_code systemCode(int error) { return {error, std::system_category()}; }

class DiscFileTest : public ::testing::Test {
  protected:
    DiscFile open(const std::string& name) const {
        return DiscFile(txn::posixStorage(), editing::openDisc(txn::posixStorage(), folder.path()),
                        name);
    }
    Bytes readAll(const std::string& name) const {
        const DiscFile file = open(name);
        return file.read(0, file.size());
    }
    fixtures::TempFolder folder;
};

TEST_F(DiscFileTest, FindsNamesWithoutRegardToCaseAndPrefersTheExactSpelling) {
    fixtures::writeFile(folder.file("VIDEO_TS.IFO"), {1, 2, 3});
    EXPECT_EQ(readAll("video_ts.ifo"), (Bytes{1, 2, 3}));

    fixtures::writeFile(folder.file("video_ts.ifo"), {9, 9, 9});
    EXPECT_EQ(readAll("video_ts.ifo"), (Bytes{9, 9, 9}));
    EXPECT_EQ(readAll("VIDEO_TS.IFO"), (Bytes{1, 2, 3}));
    EXPECT_EQ(
        editing::openDisc(txn::posixStorage(), folder.path()).spellings("VIDEO_ts.ifo").size(), 2u);
}

TEST_F(DiscFileTest, WithoutTheExactSpellingTheSmallestIsTakenWhateverTheListingOrder) {
    // A folder lists its entries in an order of its own (hash order on ext4, newest first on
    // tmpfs). The smallest spelling of "ab.ifo" is paired with each other one, made before or
    // after it, until the listing has shown it both first and last.
    const std::string smallest = "AB.IFO";
    const auto spelling = [](int lowerLetters) {
        std::string name = "AB.IFO";
        for (int k = 0, bit = 0; k < static_cast<int>(name.size()); ++k) {
            if (name[k] == '.') continue;
            if (lowerLetters & (1 << bit++)) name[k] = static_cast<char>(name[k] - 'A' + 'a');
        }
        return name;
    };
    bool listedFirst = false, listedLast = false;
    for (int lower = 1; lower < 31 && !(listedFirst && listedLast); ++lower) {
        const std::string other = spelling(lower);
        SCOPED_TRACE(other);
        for (const std::string& name :
             lower % 2 ? std::vector{smallest, other} : std::vector{other, smallest}) {
            fixtures::writeFile(folder.file(name), Bytes(1, name == smallest ? 1 : 2));
        }
        const std::vector<DiscSource::Entry> listed =
            editing::openDisc(txn::posixStorage(), folder.path()).entries();
        ASSERT_EQ(listed.size(), 2u);
        (listed.front().name == smallest ? listedFirst : listedLast) = true;
        EXPECT_EQ(readAll("ab.ifo"), (Bytes{1}));
        std::filesystem::remove(folder.file(smallest));
        std::filesystem::remove(folder.file(other));
    }
    EXPECT_TRUE(listedFirst && listedLast) << "the folder listed the spellings one way only";
}

TEST_F(DiscFileTest, ReadsWithoutCreating) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2, 3, 4});
    EXPECT_EQ(open("a.ifo").read(1, 2), (Bytes{2, 3}));
    fixtures::expectError([&] { open("b.ifo"); }, RuntimeError::kFileNotFound, "B.IFO");
    EXPECT_FALSE(std::filesystem::exists(folder.file("b.ifo")));
}

TEST_F(DiscFileTest, ReadAtOrBeyondTheEndFails) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2});
    const DiscFile file = open("a.ifo");
    fixtures::expectError([&] { file.read(1, 2); }, RuntimeError::kReadBeyondEnd, "a.ifo");
    fixtures::expectError([&] { file.read(ifo::kPositionLimit, 1); }, RuntimeError::kReadBeyondEnd,
                          "a.ifo");
    EXPECT_EQ(file.read(2, 0), Bytes{});
    EXPECT_EQ(file.size(), 2u);
}

// A link is followed: reading through it changes nothing (the write refuses links itself).
TEST_F(DiscFileTest, OpensOnlyRegularFilesAndFollowsLinks) {
    std::filesystem::create_directory(folder.file("dir.ifo"));
    ASSERT_EQ(::mkfifo(folder.file("fifo.ifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", folder.file("null.ifo"));
    std::filesystem::create_symlink(folder.file("missing"), folder.file("dangling.ifo"));
    for (const char* name : {"dir.ifo", "fifo.ifo", "null.ifo"}) {
        SCOPED_TRACE(name);
        fixtures::expectError([&] { open(name); }, RuntimeError::kAccessDenied, name);
    }
    fixtures::expectError([&] { open("dangling.ifo"); }, systemCode(ENOENT), "dangling.ifo");

    fixtures::writeFile(folder.file("real.ifo"), {5});
    std::filesystem::create_symlink(folder.file("real.ifo"), folder.file("alias.ifo"));
    EXPECT_EQ(readAll("alias.ifo"), (Bytes{5}));
}

// Root may write a file of mode 0444; nobody may write an immutable one.
TEST_F(DiscFileTest, AnImmutableFileIsRead) {
    fixtures::writeFile(folder.file("a.ifo"), {1});
    fixtures::ImmutableFile guard(folder.file("a.ifo"));
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    EXPECT_EQ(readAll("a.ifo"), (Bytes{1}));
}

// A folder is listed; a missing one names itself; a file that is no folder is opened as an
// image, and one that is no image is refused naming it.
TEST(OpenDisc, FolderChecks) {
    const fixtures::TempFolder folder;
    EXPECT_NO_THROW(editing::openDisc(txn::posixStorage(), folder.path()));
    fixtures::expectError([&] { editing::openDisc(txn::posixStorage(), folder.file("none")); },
                          systemCode(ENOENT), "none");
    fixtures::writeFile(folder.file("plain"), {1});
    try {
        editing::openDisc(txn::posixStorage(), folder.file("plain"));
        ADD_FAILURE() << "a file of one byte was opened as a disc";
    } catch (const ifo::ImageRefused& e) {
        EXPECT_EQ(e.file(), folder.file("plain"));
    }
}

}  // namespace
