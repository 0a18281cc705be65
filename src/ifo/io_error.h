#pragma once

#include <stdexcept>
#include <string>

namespace ifo {

// A failed file step. The code is one of the runtime's codes below or, for anything they do
// not cover, the system's errno; the message follows from the code.
class IoError : public std::runtime_error {
  public:
    explicit IoError(int code);
    int code() const { return code_; }

    static constexpr int kFileNotFound = 2;
    static constexpr int kInvalidFilename = 3;
    static constexpr int kTooManyOpenFiles = 4;
    static constexpr int kAccessDenied = 5;
    static constexpr int kReadBeyondEnd = 100;
    static constexpr int kDiskFull = 101;
    static constexpr int kInvalidNumericInput = 106;

    // The error for a failed system call, from its errno.
    static IoError fromErrno(int error);

  private:
    IoError(int code, const std::string& message);
    int code_;
};

std::string ioErrorMessage(int code);

}  // namespace ifo
