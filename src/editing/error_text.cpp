#include "editing/error_text.h"

namespace editing {

std::string errorBoxText(const std::string& message) {
    // Any byte of a multi-byte UTF-8 character is above '.', as the character itself is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

}  // namespace editing
