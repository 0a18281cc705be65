#pragma once

#include <string>

namespace editing {

// An error message as the error box shows it: a final "." is added when the last character
// sorts after ".".
std::string errorBoxText(const std::string& message);

// The application's title, the caption of its message boxes: the executable's file name
// without its folder and without everything from its first ".", every character after the
// first in lower case ("/usr/bin/TROVIK.bin" gives "Trovik").
std::string applicationTitle(const std::string& executablePath);

}  // namespace editing
