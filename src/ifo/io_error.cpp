/*
 * Turns failed file steps into IoError values whose message follows from the code. System-category
 * codes (errno) go through a fixed table, and RuntimeError codes go through their own category's
 * messages. make_error_code lets a RuntimeError convert into a std::error_code tied to the one
 * category object that runtimeCategory returns. isReadOnly then inspects an IoError to tell a
 * read-only medium or file apart from other refusals.
 */
#include "ifo/io_error.h"

#include <unistd.h>

#include <cerrno>

namespace ifo {

namespace {

class RuntimeCategory : public std::error_category {
  public:
    const char* name() const noexcept override { return "trovik-runtime"; }
    std::string message(int code) const override {
        // The switch has no default, so a value outside the enum falls through to the generic text
        // below: code 7 reads "I/O error 7".
        switch (static_cast<RuntimeError>(code)) {
            case RuntimeError::kFileNotFound:
                return "File not found";
            case RuntimeError::kAccessDenied:
                return "File access denied";
            case RuntimeError::kReadBeyondEnd:
                return "Read beyond end of file";
            case RuntimeError::kDiskFull:
                return "Disk full";
        }
        return "I/O error " + std::to_string(code);
    }
};

// The runtime's messages for the errno values it knows; any other reads "I/O error N".
std::string systemMessage(int error) {
    switch (error) {
        case ENOENT:
            return "File not found";
        case EACCES:
        case EPERM:
        case EROFS:
            return "File access denied";
        case EMFILE:
        case ENFILE:
            return "Too many open files";
        case ENOSPC:
            return "Disk full";
        default:
            return "I/O error " + std::to_string(error);
    }
}

}  // namespace

const std::error_category& runtimeCategory() {
    // The category is a function-local static, so the program has one category object; error_code
    // compares categories by that object's address.
    static const RuntimeCategory category;
    return category;
}

std::error_code make_error_code(RuntimeError error) {
    return {static_cast<int>(error), runtimeCategory()};
}

std::string ioErrorMessage(const std::error_code& code) {
    // Only system-category codes use the errno table; any other category, RuntimeError's included,
    // supplies its own message.
    if (code.category() == std::system_category()) return systemMessage(code.value());
    return code.message();
}

IoError::IoError(std::error_code code, std::string file)
    : Error(ioErrorMessage(code), std::move(file)), code_(code) {}

bool isReadOnly(const IoError& error) {
    if (error.code() == std::errc::read_only_file_system) return true;
    // EPERM: an immutable file, which root cannot write either.
    const bool denied = error.code() == std::errc::permission_denied ||
                        error.code() == std::errc::operation_not_permitted;
    // A permission refusal counts as read-only only when the file can still be read, so a file the
    // process may not even read is not called read-only. An empty file name never qualifies.
    return denied && !error.file().empty() && ::access(error.file().c_str(), R_OK) == 0;
}

IoError IoError::fromErrno(int error, std::string file) {
    return IoError(std::error_code(error, std::system_category()), std::move(file));
}

}  // namespace ifo
