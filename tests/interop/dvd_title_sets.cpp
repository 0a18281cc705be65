// An independent account of a disc's titles and title sets, through libdvdread, for a DVD-Video
// folder or an image file (UDF). A title's time is the playback time of the program chain its
// first chapter starts, found as players find it: the Video Manager's title table gives the
// title set and its title number there, the title set's chapter table the program chain.
//
//   title 2 set 1 0:00:40             (title 2 is in title set 1 and plays 40 s)
//   set 1 titles 2 longest 0:00:40
//   set 1 vts audio 2 1:en:0 1:de:0   (as the title set's information file states the streams:
//   set 1 vmg audio 2 1:en:0 1:de:0    language type, code, code extension; and as the Video
//   set 1 vts subs 1 1:fr:0            Manager's attribute table states them)
//   set 1 vmg subs 1 1:fr:0
//   longest set 1 title 2 0:00:40     (the disc's longest title; the first of equal ones)
//   warning: <what libdvdread complained about>
//
// A code is "-" when both bytes are zero, its two bytes in hex when they are not letters.
// Times are printed from their BCD digits as stored.
//
// Usage: dvd_title_sets FOLDER|IMAGE

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "dvdread_disc.h"

namespace {

std::string code(uint16_t code) {
    if (code == 0) return "-";
    const char high = static_cast<char>(code >> 8), low = static_cast<char>(code & 0xFF);
    if (std::isalpha(static_cast<unsigned char>(high)) &&
        std::isalpha(static_cast<unsigned char>(low))) {
        return {high, low};
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04x", code);
    return hex;
}

struct Stream {
    int type;
    uint16_t lang;
    int extension;
};
Stream stream(const audio_attr_t& attr) {
    return {attr.lang_type, attr.lang_code, attr.code_extension};
}
Stream stream(const subp_attr_t& attr) { return {attr.type, attr.lang_code, attr.code_extension}; }

template <typename Attributes, std::size_t max>
void printStreams(int set, const char* source, const char* kind, int count,
                  const Attributes (&attrs)[max]) {
    std::printf("set %d %s %s %d", set, source, kind, count);
    for (int k = 0; k < count && k < static_cast<int>(max); ++k) {
        const Stream s = stream(attrs[k]);
        std::printf(" %d:%s:%d", s.type, code(s.lang).c_str(), s.extension);
    }
    std::printf("\n");
}

int bcd(uint8_t value) { return (value >> 4) * 10 + (value & 0x0F); }

// Milliseconds, to order titles as lsdvd does.
long milliseconds(const dvd_time_t& time) {
    const int fps = (time.frame_u >> 6) == 3 ? 30 : 25;
    return ((bcd(time.hour) * 60L + bcd(time.minute)) * 60 + bcd(time.second)) * 1000 +
           bcd(time.frame_u & 0x3F) * 1000L / fps;
}

std::string text(const dvd_time_t& time) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x:%02x:%02x", time.hour, time.minute, time.second);
    return buffer;
}

// The playback time of the program chain that starts title `ttn` of a title set, if any.
const dvd_time_t* titleTime(const ifo_handle_t* vts, int ttn) {
    if (!vts || !vts->vts_ptt_srpt || !vts->vts_pgcit) return nullptr;
    if (ttn < 1 || ttn > vts->vts_ptt_srpt->nr_of_srpts) return nullptr;
    const ttu_t& title = vts->vts_ptt_srpt->title[ttn - 1];
    if (title.nr_of_ptts < 1) return nullptr;
    const int pgcn = title.ptt[0].pgcn;
    if (pgcn < 1 || pgcn > vts->vts_pgcit->nr_of_pgci_srp) return nullptr;
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
    return pgc ? &pgc->playback_time : nullptr;
}

struct Longest {
    int title = 0;
    const dvd_time_t* time = nullptr;
    void offer(int number, const dvd_time_t* candidate) {
        if (!time || milliseconds(*candidate) > milliseconds(*time)) {
            title = number;
            time = candidate;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    const OpenedDisc disc = openDiscOrExit(argc, argv, "dvd_title_sets FOLDER|IMAGE");
    const ifo_handle_t* vmg = disc.vmg;
    std::vector<ifo_handle_t*> sets(disc.titleSets + 1, nullptr);
    for (int n = 1; n <= disc.titleSets; ++n) sets[n] = ifoOpen(disc.dvd, n);

    std::vector<Longest> longestOfSet(disc.titleSets + 1);
    Longest longest;
    int longestSet = 0;
    std::vector<int> titlesOfSet(disc.titleSets + 1, 0);
    for (int t = 1; t <= vmg->tt_srpt->nr_of_srpts; ++t) {
        const title_info_t& info = vmg->tt_srpt->title[t - 1];
        const int set = info.title_set_nr;
        const dvd_time_t* time =
            set >= 1 && set <= disc.titleSets ? titleTime(sets[set], info.vts_ttn) : nullptr;
        if (!time) {
            std::printf("title %d set %d unreadable\n", t, set);
            continue;
        }
        std::printf("title %d set %d %s\n", t, set, text(*time).c_str());
        ++titlesOfSet[set];
        longestOfSet[set].offer(t, time);
        const int before = longest.title;
        longest.offer(t, time);
        if (longest.title != before) longestSet = set;
    }

    for (int n = 1; n <= disc.titleSets; ++n) {
        const Longest& own = longestOfSet[n];
        std::printf("set %d titles %d longest %s\n", n, titlesOfSet[n],
                    own.time ? text(*own.time).c_str() : "-");
        if (const ifo_handle_t* vts = sets[n]) {
            printStreams(n, "vts", "audio", vts->vtsi_mat->nr_of_vts_audio_streams,
                         vts->vtsi_mat->vts_audio_attr);
        } else {
            std::printf("set %d vts unreadable\n", n);
        }
        const vts_attributes_t* record = disc.haveAttributeTable && n <= vmg->vts_atrt->nr_of_vtss
                                             ? &vmg->vts_atrt->vts[n - 1]
                                             : nullptr;
        if (record) {
            printStreams(n, "vmg", "audio", record->nr_of_vtstt_audio_streams,
                         record->vtstt_audio_attr);
        }
        if (const ifo_handle_t* vts = sets[n]) {
            printStreams(n, "vts", "subs", vts->vtsi_mat->nr_of_vts_subp_streams,
                         vts->vtsi_mat->vts_subp_attr);
        }
        if (record) {
            printStreams(n, "vmg", "subs", record->nr_of_vtstt_subp_streams,
                         record->vtstt_subp_attr);
        }
    }
    if (longest.time) {
        std::printf("longest set %d title %d %s\n", longestSet, longest.title,
                    text(*longest.time).c_str());
    } else {
        std::printf("longest none\n");
    }

    for (ifo_handle_t* vts : sets) {
        if (vts) ifoClose(vts);
    }
    closeDisc(disc);
    return 0;
}
