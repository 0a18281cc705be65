#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace ifo {

// Which failure, as a stable English word; a type of its own, so that a message can never be
// passed where the code belongs.
struct ErrorCode {
    explicit ErrorCode(std::string word) : word(std::move(word)) {}
    std::string word;
};

// Every failure the program reports: a message, the file it concerns (empty when none does)
// and a code. The error box and trovik-cli show the file's name beside the message; callers
// and the JSON (`errorCode`) tell failures apart by the code, a stable English word, never by
// the message's words.
class Error : public std::runtime_error {
  public:
    explicit Error(const std::string& message, std::string file = {},
                   ErrorCode code = ErrorCode("unreadable"))
        : std::runtime_error(message), file_(std::move(file)), code_(std::move(code.word)) {}

    const std::string& file() const { return file_; }
    // "unreadable" for a disc whose tables cannot be read; each kind of refusal its own word.
    const std::string& errorCode() const { return code_; }
    // A line of advice shown under the message; empty when there is none.
    const std::string& hint() const { return hint_; }
    void setHint(std::string hint) { hint_ = std::move(hint); }

  private:
    std::string file_;
    std::string code_;
    std::string hint_;
};

}  // namespace ifo
