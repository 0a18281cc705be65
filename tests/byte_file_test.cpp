#include "ifo/byte_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "disc_builder.h"
#include "ifo/io_error.h"
#include "temp_folder.h"

namespace {

using fixtures::Bytes;
using ifo::ByteFile;
using ifo::IoError;

struct ErrnoCase {
    int error;
    int code;
    const char* message;
};

TEST(IoError, MapsErrnoOntoRuntimeCodes) {
    const ErrnoCase cases[] = {
        {ENOENT, 2, "File not found"},      {EACCES, 5, "File access denied"},
        {EPERM, 5, "File access denied"},   {EROFS, 5, "File access denied"},
        {EMFILE, 4, "Too many open files"}, {ENFILE, 4, "Too many open files"},
        {ENOSPC, 101, "Disk full"},         {EIO, EIO, "I/O error 5"},
        {EISDIR, EISDIR, "I/O error 21"},   {ENETUNREACH, ENETUNREACH, "I/O error 101"},
    };
    for (const ErrnoCase& c : cases) {
        const IoError error = IoError::fromErrno(c.error);
        EXPECT_EQ(error.code(), c.code) << c.error;
        EXPECT_STREQ(error.what(), c.message) << c.error;
    }
    EXPECT_STREQ(IoError(100).what(), "Read beyond end of file");
    EXPECT_STREQ(IoError(3).what(), "Invalid filename");
    EXPECT_STREQ(IoError(106).what(), "Invalid numeric input");
}

void expectIoError(int code, const std::function<void()>& step) {
    try {
        step();
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), code) << e.what();
    }
}

class ByteFileTest : public ::testing::Test {
  protected:
    fixtures::TempFolder folder;
};

TEST_F(ByteFileTest, FindsNamesWithoutRegardToCaseAndPrefersTheExactSpelling) {
    fixtures::writeFile(folder.file("VIDEO_TS.IFO"), {1, 2, 3});
    EXPECT_EQ(ByteFile::open(folder.path(), "video_ts.ifo").readByte(2), 3);

    fixtures::writeFile(folder.file("video_ts.ifo"), {9, 9, 9});
    EXPECT_EQ(ByteFile::open(folder.path(), "video_ts.ifo").readByte(2), 9);
    EXPECT_EQ(ByteFile::open(folder.path(), "VIDEO_TS.IFO").readByte(2), 3);
}

TEST_F(ByteFileTest, ReadsAndWritesInPlaceWithoutCreating) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2, 3, 4});
    ByteFile file = ByteFile::open(folder.path(), "a.ifo");
    const std::uint8_t bytes[] = {7, 8};
    file.write(1, bytes, 2);
    file.flush();
    file.close();
    EXPECT_EQ(fixtures::readFile(folder.file("a.ifo")), (Bytes{1, 7, 8, 4}));

    expectIoError(IoError::kFileNotFound, [&] { ByteFile::open(folder.path(), "b.ifo"); });
    EXPECT_FALSE(std::filesystem::exists(folder.file("b.ifo")));
}

TEST_F(ByteFileTest, ReadAtOrBeyondTheEndFails) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2});
    ByteFile file = ByteFile::open(folder.path(), "a.ifo");
    expectIoError(IoError::kReadBeyondEnd, [&] { file.readByte(2); });
    expectIoError(IoError::kReadBeyondEnd, [&] { file.readByte(4109); });
}

TEST_F(ByteFileTest, PositionsFromTwoGibibytesOnFail) {
    fixtures::writeFile(folder.file("a.ifo"), {1});
    ByteFile file = ByteFile::open(folder.path(), "a.ifo");
    expectIoError(EINVAL, [&] { file.readByte(ByteFile::kPositionLimit); });
    const std::uint8_t zero = 0;
    expectIoError(EINVAL, [&] { file.write(ByteFile::kPositionLimit + 5, &zero, 1); });
    EXPECT_EQ(file.size(), 1u);
}

TEST_F(ByteFileTest, OpensOnlyRegularFiles) {
    std::filesystem::create_directory(folder.file("dir.ifo"));
    ASSERT_EQ(::mkfifo(folder.file("fifo.ifo").c_str(), 0644), 0);
    std::filesystem::create_directory_symlink(folder.path(), folder.file("link.ifo"));
    std::filesystem::create_symlink("/dev/null", folder.file("null.ifo"));
    std::filesystem::create_symlink(folder.file("missing"), folder.file("dangling.ifo"));
    for (const char* name : {"dir.ifo", "fifo.ifo", "link.ifo", "null.ifo"}) {
        SCOPED_TRACE(name);
        expectIoError(IoError::kAccessDenied, [&] { ByteFile::open(folder.path(), name); });
    }
    expectIoError(IoError::kFileNotFound, [&] { ByteFile::open(folder.path(), "dangling.ifo"); });

    fixtures::writeFile(folder.file("real.ifo"), {5});
    std::filesystem::create_symlink(folder.file("real.ifo"), folder.file("alias.ifo"));
    EXPECT_EQ(ByteFile::open(folder.path(), "alias.ifo").readByte(0), 5);
}

TEST_F(ByteFileTest, ImmutableFileIsAccessDenied) {
    fixtures::writeFile(folder.file("a.ifo"), {1});
    fixtures::ImmutableFile guard(folder.file("a.ifo"));
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    expectIoError(IoError::kAccessDenied, [&] { ByteFile::open(folder.path(), "a.ifo"); });
}

TEST_F(ByteFileTest, FolderChecks) {
    EXPECT_NO_THROW(ifo::checkFolder(folder.path()));
    expectIoError(IoError::kFileNotFound, [&] { ifo::checkFolder(folder.file("none")); });
    fixtures::writeFile(folder.file("plain"), {1});
    expectIoError(ENOTDIR, [&] { ifo::checkFolder(folder.file("plain")); });
}

}  // namespace
