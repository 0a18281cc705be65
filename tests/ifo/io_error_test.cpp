// The errors of reading and writing files.
#include "ifo/io_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using ifo::IoError;
using ifo::RuntimeError;

// Each listed errno comes back unchanged as a system_category code, together with the file name.
// what() maps it to the runtime's message: the three permission errors share File access denied,
// and those without a message read as I/O error and the number, such as I/O error 21.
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
    // Built from a runtime error alone, kDiskFull reads the same as ENOSPC.
    EXPECT_STREQ(IoError(RuntimeError::kReadBeyondEnd).what(), "Read beyond end of file");
    EXPECT_STREQ(IoError(RuntimeError::kDiskFull).what(), "Disk full");
}

}  // namespace
