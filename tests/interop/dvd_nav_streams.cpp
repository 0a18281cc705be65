// What a player sees: plays a title with libdvdnav up to its first cell and prints the streams
// the program chain offers, by stream number (audio 0 … 7, subpictures 0 … 31), with the
// language libdvdnav gives for each:
//
//   0 ru
//   1 -        (a stream without a language)
//
// Usage: dvd_nav_streams FOLDER|IMAGE TITLE [audio|subs]   (audio when not given)

#include <dvdnav/dvdnav.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// libdvdnav's notices go to stderr, keeping stdout to the streams.
void toStderr(void*, dvdnav_logger_level_t, const char* format, va_list args) {
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

void printLanguage(int stream, uint16_t lang) {
    if (lang == 0xFFFF || lang == 0) {
        std::printf("%d -\n", stream);
    } else {
        std::printf("%d %c%c\n", stream, lang >> 8, lang & 0xFF);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const bool subs = argc == 4 && std::strcmp(argv[3], "subs") == 0;
    if (argc < 3 || argc > 4 || (argc == 4 && !subs && std::strcmp(argv[3], "audio") != 0)) {
        std::fprintf(stderr, "Usage: dvd_nav_streams FOLDER|IMAGE TITLE [audio|subs]\n");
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
    // The "logical stream" calls answer, for a stream number, the MPEG substream the program
    // chain plays for it, or -1 when the chain does not offer the stream.
    if (subs) {
        for (uint8_t stream = 0; stream < 32; ++stream) {
            if (dvdnav_get_spu_logical_stream(nav, stream) < 0) continue;
            printLanguage(stream, dvdnav_spu_stream_to_lang(nav, stream));
        }
    } else {
        for (uint8_t stream = 0; stream < 8; ++stream) {
            if (dvdnav_get_audio_logical_stream(nav, stream) < 0) continue;
            printLanguage(stream, dvdnav_audio_stream_to_lang(nav, stream));
        }
    }
    dvdnav_close(nav);
    return 0;
}
