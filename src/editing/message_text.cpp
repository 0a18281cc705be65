#include "editing/message_text.h"

#include <cctype>

namespace editing {

std::string errorBoxText(const std::string& message) {
    // Any byte of a multi-byte UTF-8 character is above '.', as the character itself is.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

std::string applicationTitle(const std::string& executablePath) {
    std::string title = executablePath.substr(executablePath.find_last_of('/') + 1);
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

}  // namespace editing
