// What a player plays: starts a disc with libdvdnav as a player does (its first-play chain),
// optionally activates menu buttons one after another (B1,B2,…: each at the next navigation
// pack of the menu), plays title 1 when a menu waits with no button left to press, and
// writes the packets of the audio stream libdvdnav made active, as an MPEG audio file, and
// prints that stream and the subtitle stream it made active:
//
//   audio 2 subtitle 1         (the streams of the VOBs, the subtitle shown)
//   audio 2 subtitle 1 hidden  (only its forced pictures shown)
//
// With lang=xx the player's preferred audio language is xx.
//
// Usage: dvd_nav_play FOLDER|IMAGE OUTPUT [B1,B2,…] [lang=xx]

#include <dvdnav/dvdnav.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void toStderr(void*, dvdnav_logger_level_t, const char* format, va_list args) {
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

// Appends the payloads of the pack's PES packets of `streamId` to `out`.
void dumpPack(const uint8_t* pack, int length, int streamId, std::FILE* out) {
    if (length < 14 || pack[0] != 0 || pack[1] != 0 || pack[2] != 1 || pack[3] != 0xBA) return;
    int at = 14 + (pack[13] & 7);
    while (at + 6 <= length && pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1) {
        const int id = pack[at + 3];
        const int size = pack[at + 4] << 8 | pack[at + 5];
        const int end = at + 6 + size;
        if (end > length) return;
        if (id == streamId && at + 9 <= end) {
            const int payload = at + 9 + pack[at + 8];  // after the MPEG-2 PES header
            if (payload <= end) std::fwrite(pack + payload, 1, end - payload, out);
        }
        at = end;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "Usage: dvd_nav_play FOLDER|IMAGE OUTPUT [B1,B2,...] [lang=xx]\n");
        return 2;
    }
    const char* pressing = "";
    const char* language = nullptr;
    for (int a = 3; a < argc; ++a) {
        if (std::strncmp(argv[a], "lang=", 5) == 0) {
            language = argv[a] + 5;
        } else {
            pressing = argv[a];
        }
    }
    std::vector<int> buttons;
    for (const char* at = pressing; *at;) {
        buttons.push_back(std::atoi(at));
        at = std::strchr(at, ',') ? std::strchr(at, ',') + 1 : at + std::strlen(at);
    }
    std::size_t pressed = 0;
    dvdnav_t* nav = nullptr;
    const dvdnav_logger_cb logger = {toStderr};
    if (dvdnav_open2(&nav, nullptr, &logger, argv[1]) != DVDNAV_STATUS_OK) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    if (language &&
        dvdnav_audio_language_select(nav, const_cast<char*>(language)) != DVDNAV_STATUS_OK) {
        std::fprintf(stderr, "cannot prefer %s\n", language);
        return 1;
    }
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    static uint8_t block[DVD_VIDEO_LB_LEN];
    int stream = -1, subtitle = -1, packs = 0;
    for (int blocks = 0; blocks < 20000 && packs < 400; ++blocks) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            std::fprintf(stderr, "playback failed: %s\n", dvdnav_err_to_string(nav));
            return 1;
        }
        int32_t title = 0, part = 0;
        const bool inTitle =
            dvdnav_current_title_info(nav, &title, &part) == DVDNAV_STATUS_OK && title > 0;
        if (event == DVDNAV_NAV_PACKET && pressed < buttons.size() && !inTitle) {
            pci_t* pci = dvdnav_get_current_nav_pci(nav);
            const int button = buttons[pressed];
            if (pci && pci->hli.hl_gi.btn_ns >= button) {
                if (dvdnav_button_select_and_activate(nav, pci, button) != DVDNAV_STATUS_OK) {
                    std::fprintf(stderr, "cannot activate button %d\n", button);
                    return 1;
                }
                ++pressed;
            }
        }
        if (event == DVDNAV_STILL_FRAME) {
            // A menu's still waits for a button; none left to press, the title is played.
            if (pressed == buttons.size() && !inTitle) {
                dvdnav_title_play(nav, 1);
            } else {
                dvdnav_still_skip(nav);
            }
        }
        if (event == DVDNAV_WAIT) dvdnav_wait_skip(nav);
        if (event == DVDNAV_STOP) break;
        if (event == DVDNAV_BLOCK_OK && inTitle) {
            if (stream < 0) {
                stream = dvdnav_get_active_audio_stream(nav);
                subtitle = dvdnav_get_active_spu_stream(nav);
            }
            if (stream >= 0) dumpPack(block, length, 0xC0 + stream, out);
            ++packs;
        }
    }
    std::fclose(out);
    dvdnav_close(nav);
    if (stream < 0) {
        std::fprintf(stderr, "no title reached\n");
        return 1;
    }
    std::printf("audio %d subtitle %d%s\n", stream, subtitle & 0x1F,
                (subtitle & 0x80) ? " hidden" : "");
    return 0;
}
