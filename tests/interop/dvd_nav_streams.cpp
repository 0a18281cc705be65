// What a player sees: plays a title with libdvdnav up to its first cell and prints, for the
// physical audio streams 0 … 7, those the program chain offers, with their languages:
//
//   0 ru
//   1 -        (a stream without a language)
//
// Usage: dvd_nav_streams FOLDER TITLE

#include <dvdnav/dvdnav.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// libdvdnav's notices go to stderr, keeping stdout to the streams.
void toStderr(void*, dvdnav_logger_level_t, const char* format, va_list args) {
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: dvd_nav_streams FOLDER TITLE\n");
        return 2;
    }
    dvdnav_t* nav = nullptr;
    const dvdnav_logger_cb logger = {toStderr};
    if (dvdnav_open2(&nav, nullptr, &logger, argv[1]) != DVDNAV_STATUS_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    if (dvdnav_title_play(nav, std::atoi(argv[2])) != DVDNAV_STATUS_OK) {
        std::fprintf(stderr, "cannot play title %s: %s\n", argv[2], dvdnav_err_to_string(nav));
        return 1;
    }
    static uint8_t block[DVD_VIDEO_LB_LEN];
    bool inCell = false;
    for (int blocks = 0; blocks < 10000 && !inCell; ++blocks) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            std::fprintf(stderr, "playback failed: %s\n", dvdnav_err_to_string(nav));
            return 1;
        }
        if (event == DVDNAV_CELL_CHANGE) inCell = true;
        if (event == DVDNAV_STILL_FRAME) dvdnav_still_skip(nav);
        if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
        if (event == DVDNAV_STOP) break;
    }
    if (!inCell) {
        std::fprintf(stderr, "no cell reached\n");
        return 1;
    }
    for (uint8_t physical = 0; physical < 8; ++physical) {
        const int8_t logical = dvdnav_get_audio_logical_stream(nav, physical);
        if (logical < 0) continue;
        const uint16_t lang = dvdnav_audio_stream_to_lang(nav, static_cast<uint8_t>(logical));
        if (lang == 0xFFFF || lang == 0) {
            std::printf("%d -\n", physical);
        } else {
            std::printf("%d %c%c\n", physical, lang >> 8, lang & 0xFF);
        }
    }
    dvdnav_close(nav);
    return 0;
}
