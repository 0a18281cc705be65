#pragma once

#include <optional>
#include <string>

namespace cli {

// An option's "K=VALUE": stream K (1 … `lists`, in decimal digits) and what follows the first
// '='.
struct StreamChoice {
    int k;
    std::string value;
};
// None when the text has no '=' or K is no stream number from 1 to `lists`; the callers word
// the usage error.
std::optional<StreamChoice> streamChoice(const std::string& text, int lists);

}  // namespace cli
