#pragma once

#include <stdexcept>
#include <string>

namespace ifo {

// Every failure the program reports: a message, and the file it concerns (empty when none
// does). The error box and trovik-cli show the file's name beside the message.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, std::string file = {})
        : std::runtime_error(message), file_(std::move(file)) {}

    const std::string& file() const { return file_; }

  private:
    std::string file_;
};

}  // namespace ifo
