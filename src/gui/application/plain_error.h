#pragma once

#include <QString>

#include "ifo/io_error.h"

namespace gui {

// The error box's first line for a failed file step: what happened and what to do, in plain
// Russian. The system's own message follows it on a line of its own.
QString plainHeadline(const ifo::IoError& error);

}  // namespace gui
