#pragma once

#include <dvdread/dvd_reader.h>

#include <cstdarg>
#include <string>

namespace ifo {

// libdvdread's reader for a disc folder or image. Its notes on stderr (no CSS library, and the
// like) are of no use to the user: every failure comes back as a null handle or a negative
// count, which the caller decides and reports itself. Null when the disc does not open.
inline dvd_reader_t* openDvdread(const std::string& path) {
    static const dvd_logger_cb kQuiet{[](void*, dvd_logger_level_t, const char*, va_list) {}};
    return DVDOpen2(nullptr, &kQuiet, path.c_str());
}

}  // namespace ifo
