/*
 * Derives the message-box caption from the executable path.
 */
#include "application/application_title.h"

#include <cctype>

namespace gui {

std::string applicationTitle(const std::string& executablePath) {
    // When there is no '/', npos + 1 wraps to 0 and the whole path is kept.
    std::string title = executablePath.substr(executablePath.find_last_of('/') + 1);
    title = title.substr(0, title.find('.'));
    for (std::size_t i = 1; i < title.size(); ++i) {
        title[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(title[i])));
    }
    return title;
}

}  // namespace gui
