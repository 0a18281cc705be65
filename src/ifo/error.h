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
    // A line of advice shown under the message; empty when there is none.
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint) { hint_ = std::move(hint); }

  private:
    std::string file_;
    std::string hint_;
};

}  // namespace ifo
