/*
 * Tests ifo::ByteFile, IoError and DiscSource::folder against a temporary folder of real files.
 * They cover how system errors map to codes and messages, case-blind name lookup, in-place reads
 * and writes that never create or grow a file, refusal of anything but regular files, link
 * handling, and one writer lock per file.
 */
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
using ifo::DiscSource;
using ifo::IoError;
using ifo::RuntimeError;

TEST(IoError, CarriesTheSystemsCodeAndTheRuntimesMessage) {
    struct Case {
        int error;
        const char* message;
    };
    // Known errors map to a message of their kind, while other codes get a generic message with a
    // number; code always keeps the system's value.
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
    EXPECT_STREQ(IoError(RuntimeError::kReadBeyondEnd).what(), "Read beyond end of file");
    EXPECT_STREQ(IoError(RuntimeError::kDiskFull).what(), "Disk full");
}

// Fails the test when the step throws nothing; any exception other than IoError escapes and fails
// it too. The file must always be named.
void expectIoError(std::error_code code, const std::function<void()>& step) {
    try {
        step();
        ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
        EXPECT_EQ(e.code(), code) << e.what();
        EXPECT_FALSE(e.file().empty());
    }
}

std::error_code systemCode(int error) { return {error, std::system_category()}; }

class ByteFileTest : public ::testing::Test {
  protected:
    // Each call builds a fresh folder source, so files written between calls are seen; links are
    // followed unless a test says otherwise.
    ByteFile open(const std::string& name, ByteFile::Links links = ByteFile::Links::kFollow) const {
        return ByteFile::open(DiscSource::folder(folder.path()), name, links);
    }
    fixtures::TempFolder folder;
};

TEST_F(ByteFileTest, FindsNamesWithoutRegardToCaseAndPrefersTheExactSpelling) {
    fixtures::writeFile(folder.file("VIDEO_TS.IFO"), {1, 2, 3});
    EXPECT_EQ(open("video_ts.ifo").readAll(), (Bytes{1, 2, 3}));

    fixtures::writeFile(folder.file("video_ts.ifo"), {9, 9, 9});
    EXPECT_EQ(open("video_ts.ifo").readAll(), (Bytes{9, 9, 9}));
    EXPECT_EQ(open("VIDEO_TS.IFO").readAll(), (Bytes{1, 2, 3}));

    // Without the exact spelling, the smallest of the others, whatever order the folder lists.
    fixtures::writeFile(folder.file("Video_TS.ifo"), {4});
    EXPECT_EQ(open("video_ts.IFO").readAll(), (Bytes{1, 2, 3}));
    EXPECT_EQ(DiscSource::folder(folder.path()).spellings("VIDEO_ts.ifo").size(), 3u);
}

TEST_F(ByteFileTest, ReadsAndWritesInPlaceWithoutCreatingOrGrowing) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2, 3, 4});
    ByteFile file = open("a.ifo");
    const std::uint8_t bytes[] = {7, 8};
    file.write(1, bytes, 2);
    // Two bytes at 3 would end at 5, past the 4-byte file, so the write fails with EINVAL instead
    // of growing the file.
    expectIoError(systemCode(EINVAL), [&] { file.write(3, bytes, 2); });
    file.flush();
    file.close();
    EXPECT_EQ(fixtures::readFile(folder.file("a.ifo")), (Bytes{1, 7, 8, 4}));

    // Opening a missing name fails, and the check below shows the open never creates the file.
    expectIoError(RuntimeError::kFileNotFound, [&] { open("b.ifo"); });
    EXPECT_FALSE(std::filesystem::exists(folder.file("b.ifo")));
}

TEST_F(ByteFileTest, ReadAtOrBeyondTheEndFails) {
    fixtures::writeFile(folder.file("a.ifo"), {1, 2});
    ByteFile file = open("a.ifo");
    // Bytes 1 to 3 are wanted from a 2-byte file, so the read fails instead of returning a short
    // result.
    expectIoError(RuntimeError::kReadBeyondEnd, [&] { file.read(1, 2); });
    expectIoError(systemCode(EINVAL), [&] { file.read(ByteFile::kPositionLimit, 1); });
    EXPECT_EQ(file.size(), 2u);
}

TEST_F(ByteFileTest, OpensOnlyRegularFilesAndFollowsLinksOnlyWhenAllowed) {
    std::filesystem::create_directory(folder.file("dir.ifo"));
    ASSERT_EQ(::mkfifo(folder.file("fifo.ifo").c_str(), 0644), 0);
    std::filesystem::create_symlink("/dev/null", folder.file("null.ifo"));
    std::filesystem::create_symlink(folder.file("missing"), folder.file("dangling.ifo"));
    expectIoError(systemCode(EISDIR), [&] { open("dir.ifo"); });
    for (const char* name : {"fifo.ifo", "null.ifo"}) {
        SCOPED_TRACE(name);
        // A FIFO and a link to a device are not regular files, so both are refused as access
        // denied.
        expectIoError(RuntimeError::kAccessDenied, [&] { open(name); });
    }
    expectIoError(systemCode(ENOENT), [&] { open("dangling.ifo"); });

    fixtures::writeFile(folder.file("real.ifo"), {5});
    std::filesystem::create_symlink(folder.file("real.ifo"), folder.file("alias.ifo"));
    EXPECT_EQ(open("alias.ifo").readAll(), (Bytes{5}));
    // The same link that is followed by default fails with ELOOP when links are refused;
    // openForWrite turns that code into a refusal.
    expectIoError(systemCode(ELOOP), [&] { open("alias.ifo", ByteFile::Links::kRefuse); });
}

TEST_F(ByteFileTest, ImmutableFileIsAccessDenied) {
    fixtures::writeFile(folder.file("a.ifo"), {1});
    fixtures::ImmutableFile guard(folder.file("a.ifo"));
    if (!guard.available()) GTEST_SKIP() << "no immutable flag here";
    // The file is not writable when the immutable flag is set, so opening it fails with EPERM; the
    // test is skipped where the flag cannot be set.
    expectIoError(systemCode(EPERM), [&] { open("a.ifo"); });
}

TEST_F(ByteFileTest, OneWriterLockPerFileEvenWithinAProcess) {
    fixtures::writeFile(folder.file("a.ifo"), {1});
    ByteFile first = open("a.ifo");
    ByteFile second = open("a.ifo");
    EXPECT_TRUE(first.tryLock());
    // Two handles opened by the same process still exclude each other, until the first handle is
    // closed.
    EXPECT_FALSE(second.tryLock());
    first.close();
    EXPECT_TRUE(second.tryLock());
}

TEST_F(ByteFileTest, FolderChecks) {
    EXPECT_NO_THROW(DiscSource::folder(folder.path()));
    expectIoError(systemCode(ENOENT), [&] { DiscSource::folder(folder.file("none")); });
    fixtures::writeFile(folder.file("plain"), {1});
    expectIoError(systemCode(ENOTDIR), [&] { DiscSource::folder(folder.file("plain")); });
}

}  // namespace
