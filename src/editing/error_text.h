#pragma once

#include <string>

namespace editing {

// An error message as the error box shows it: a final "." is added when the last character
// sorts after ".".
std::string errorBoxText(const std::string& message);

}  // namespace editing
