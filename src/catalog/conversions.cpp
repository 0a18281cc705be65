/*
 * Parses decimal text into a 32-bit integer, either as an optional or by throwing a
 * ConversionError that quotes the text and the file. It also formats a byte as two hexadecimal
 * digits.
 */
#include "catalog/conversions.h"

#include <cctype>
#include <cstdio>
#include <limits>

namespace catalog {

ConversionError::ConversionError(const std::string& text, std::string file)
    : ifo::Error("'" + text + "' is not a valid integer value", std::move(file),
                 ifo::ErrorCode("not-a-number")) {}

std::optional<std::int32_t> TryStrToInt(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // An empty text or a lone sign gives none.
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!std::isdigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // The limit is max + 1 = 2147483648, so "-2147483648" still passes. The check also keeps
        // the 64-bit sum from overflowing on long runs of digits.
        if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) {
            return std::nullopt;
        }
    }
    if (negative) value = -value;
    // A positive 2147483648 stops here.
    if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::int32_t StrToInt(const std::string& text, const std::string& file) {
    const std::optional<std::int32_t> value = TryStrToInt(text);
    if (!value) throw ConversionError(text, file);
    return *value;
}

std::string byteToHex(std::uint8_t byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

}  // namespace catalog
