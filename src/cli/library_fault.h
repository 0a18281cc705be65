#pragma once

#include <exception>

#include "cli/library_line.h"

namespace cli {

// Puts the error that ended a disc's step on its line: refused (with a word for the refusal:
// busy, read-only, stale, damaged, reorder, image, …) when nothing was attempted, failed
// otherwise.
void describeFault(const std::exception& error, DiscLine& line);

}  // namespace cli
