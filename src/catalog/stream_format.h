#pragma once

#include <string>

#include "ifo/bytes.h"

namespace catalog {

// How a stream is coded, from its attribute entry as the scan read it, as the streams window
// shows it: "AC-3, 6 кан., 48 кГц", "2-битные". Empty for an entry that was not read.
std::string audioFormatText(const ifo::Bytes& attributes);
std::string subtitleFormatText(const ifo::Bytes& attributes);

}  // namespace catalog
