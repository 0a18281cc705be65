#include "catalog/conversions.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace catalog {

ConversionError::ConversionError(const std::string& text, std::string file)
    : ifo::Error("'" + text + "' is not a valid integer value", std::move(file),
                 ifo::ErrorCode("not-a-number")) {}

std::int32_t StrToInt(const std::string& text, const std::string& file) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i == text.size()) throw ConversionError(text, file);
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) throw ConversionError(text, file);
        value = value * 10 + (c - '0');
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            throw ConversionError(text, file);
        }
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) throw ConversionError(text, file);
    return static_cast<std::int32_t>(value);
}

std::string byteToHex(std::uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

}  // namespace catalog
