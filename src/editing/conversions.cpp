/*
 * Converts between text and numbers. StrToInt parses signed decimal strictly, HexToInt parses
 * hexadecimal leniently, and byteToHex formats one byte.
 */
#include "editing/conversions.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace editing {

ConversionError::ConversionError(const std::string& text)
    : std::runtime_error("'" + text + "' is not a valid integer value") {}

std::int32_t StrToInt(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) throw ConversionError(text);
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) throw ConversionError(text);
        value = value * 10 + (c - '0');
        // The bound is one past INT32_MAX so that "-2147483648" parses; the positive check below
        // then refuses "2147483648". The 64-bit value cannot overflow, since parsing stops one
        // digit beyond the limit.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            throw ConversionError(text);
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) throw ConversionError(text);
    return static_cast<std::int32_t>(value);
}

std::int64_t HexToInt(const std::string& text) {
    // The text is a short string: at most 255 characters reach the conversion.
    std::string digits;
    for (const char c : text.substr(0, 255))
        digits += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // "1FH" and "1fh" both give 31. "H" alone leaves no digits and gives 0, as does empty text.
    if (!digits.empty() && digits.back() == 'H') digits.pop_back();
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            // One bad character anywhere makes the whole result 0, as in "1G".
            return 0;
        }
        value = (value << 4) + static_cast<std::uint64_t>(digit);
    }
    return static_cast<std::int64_t>(value);
}

std::string byteToHex(std::uint8_t byte) {
    char text[3];
    // Three bytes hold the two digits and the terminator, so 10 gives "0A".
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

}  // namespace editing
