#include "ifo/io_error.h"

#include <cerrno>
#include <map>

namespace ifo {

namespace {

const std::map<int, int>& errnoToCode() {
    static const std::map<int, int> table = {
        {ENOENT, IoError::kFileNotFound},     {EACCES, IoError::kAccessDenied},
        {EPERM, IoError::kAccessDenied},      {EROFS, IoError::kAccessDenied},
        {EMFILE, IoError::kTooManyOpenFiles}, {ENFILE, IoError::kTooManyOpenFiles},
        {ENOSPC, IoError::kDiskFull},
    };
    return table;
}

}  // namespace

std::string ioErrorMessage(int code) {
    switch (code) {
        case IoError::kFileNotFound:
            return "File not found";
        case IoError::kInvalidFilename:
            return "Invalid filename";
        case IoError::kTooManyOpenFiles:
            return "Too many open files";
        case IoError::kAccessDenied:
            return "File access denied";
        case IoError::kReadBeyondEnd:
            return "Read beyond end of file";
        case IoError::kDiskFull:
            return "Disk full";
        case IoError::kInvalidNumericInput:
            return "Invalid numeric input";
        default:
            return "I/O error " + std::to_string(code);
    }
}

IoError::IoError(int code) : IoError(code, ioErrorMessage(code)) {}

IoError::IoError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}

IoError IoError::fromErrno(int error) {
    const auto& table = errnoToCode();
    const auto found = table.find(error);
    if (found != table.end()) return IoError(found->second);
    // An errno that happens to equal a runtime code (EIO is 5) still reads as the system's.
    return IoError(error, "I/O error " + std::to_string(error));
}

}  // namespace ifo
