/*
 * Splits an option's text at its first '=' into a stream number and a value, so "2=a=b" gives 2
 * and "a=b". K must be plain decimal digits, so "+2" or " 2" is refused.
 */
#include "cli/stream_choice.h"

#include <algorithm>

#include "catalog/conversions.h"

namespace cli {

std::optional<StreamChoice> streamChoice(const std::string& text, int lists) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) return std::nullopt;
    const std::string k = text.substr(0, equals);
    if (!std::all_of(k.begin(), k.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const std::optional<int> number = catalog::TryStrToInt(k);
    if (!number || *number < 1 || *number > lists) return std::nullopt;
    return StreamChoice{*number, text.substr(equals + 1)};
}

}  // namespace cli
