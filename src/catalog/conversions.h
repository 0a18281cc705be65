#pragma once

#include <cstdint>
#include <optional>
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
// The same rule; none for a text that is no such number. Every count the program reads from
// text is parsed by one of the two.
std::optional<std::int32_t> TryStrToInt(const std::string& text);

// A byte as two upper-case hexadecimal digits.
std::string byteToHex(std::uint8_t byte);

}  // namespace catalog
