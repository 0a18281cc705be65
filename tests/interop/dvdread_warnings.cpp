/*
 * Gathers libdvdread's log messages into a file-scope vector through the logger callback;
 * closeDisc reads them back through collectedWarnings.
 */
#include "dvdread_warnings.h"

#include <cstdarg>
#include <cstdio>

namespace {

std::vector<std::string> warnings;

void collect(void*, dvd_logger_level_t level, const char* format, va_list args) {
    char text[1024];
    // A message longer than the buffer is cut to 1023 characters; its trailing newlines are then
    // stripped so each one prints as a single line.
    std::vsnprintf(text, sizeof text, format, args);
    std::string message = text;
    while (!message.empty() && message.back() == '\n') message.pop_back();
    for (const char* noise : {"css", "CSS", "device", "Encrypted", "encrypted"}) {
        if (message.find(noise) != std::string::npos) return;
    }
    if (level <= DVD_LOGGER_LEVEL_WARN) warnings.push_back(message);
}

}  // namespace

dvd_logger_cb warningCollector() { return {collect}; }

const std::vector<std::string>& collectedWarnings() { return warnings; }
