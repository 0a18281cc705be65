#pragma once

#include <string>

namespace gui {

// The application's title, the caption of its message boxes: the executable's file name
// without its folder and without everything from its first ".", every character after the
// first in lower case ("/usr/bin/TROVIK.bin" gives "Trovik").
std::string applicationTitle(const std::string& executablePath);

}  // namespace gui
