#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace editing {

// A text that is not a valid integer: "'%s' is not a valid integer value".
class ConversionError : public std::runtime_error {
  public:
    explicit ConversionError(const std::string& text);
};

// Decimal text to a 32-bit integer: an optional sign, then one or more digits, nothing else.
// Throws ConversionError otherwise, also when the value does not fit.
std::int32_t StrToInt(const std::string& text);

// Hexadecimal text (1 … 255 characters, an optional final "H") to a 64-bit integer; any
// character that is no hexadecimal digit makes the result 0.
std::int64_t HexToInt(const std::string& text);

// A byte as two upper-case hexadecimal digits.
std::string byteToHex(std::uint8_t byte);

}  // namespace editing
