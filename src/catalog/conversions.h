#pragma once

#include <cstdint>
#include <string>

#include "ifo/error.h"

namespace catalog {

// A text that is not a valid integer: "'%s' is not a valid integer value".
class ConversionError : public ifo::Error {
  public:
    explicit ConversionError(const std::string& text, std::string file = {});
};

// Decimal text to a 32-bit integer: an optional sign, then one or more digits, nothing else.
// Throws ConversionError otherwise, also when the value does not fit.
// `file` names the file the text was read from, for the message.
std::int32_t StrToInt(const std::string& text, const std::string& file = {});

// A byte as two upper-case hexadecimal digits.
std::string byteToHex(std::uint8_t byte);

}  // namespace catalog
