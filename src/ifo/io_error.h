#pragma once

#include <string>
#include <system_error>

#include "ifo/error.h"

namespace ifo {

// Failures that no errno describes, with the runtime's numbers for them.
enum class RuntimeError {
    kFileNotFound = 2,  // no entry of that name, in any letter case
    kAccessDenied = 5,  // not a regular file
    kReadBeyondEnd = 100,
    kDiskFull = 101,  // a write stored fewer bytes than asked
};

const std::error_category& runtimeCategory();
std::error_code make_error_code(RuntimeError error);

// A failed file step: the system's errno (system category) or a RuntimeError, and the file.
// The message follows from the code, as the runtime's I/O error table gives it.
class IoError : public Error {
  public:
    explicit IoError(std::error_code code, std::string file = {});
    const std::error_code& code() const { return code_; }

    // The error for a failed system call, from its errno.
    static IoError fromErrno(int error, std::string file = {});

  private:
    std::error_code code_;
};

std::string ioErrorMessage(const std::error_code& code);

// True when `error`, a failed open for writing, says the file or its medium is read-only: a
// read-only file system, or a file that may be read but not written.
bool isReadOnly(const IoError& error);

}  // namespace ifo

template <>
struct std::is_error_code_enum<ifo::RuntimeError> : std::true_type {};
