// An independent reader of a DVD-Video folder's audio streams, through libdvdread. For each
// title set it prints the stream count and language codes as the title set's information
// file states them and as the Video Manager's attribute table states them:
//
//   vts 1 2 en de        (title set 1: 2 streams, "en" and "de")
//   vmg 1 2 en de
//   warning: <what libdvdread complained about>
//
// A code is "-" when both bytes are zero, and followed by "?" when its language-type bits
// do not say that a code is given (players then ignore it).

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <cstdio>
#include <string>

#include "dvdread_disc.h"

namespace {

std::string code(const audio_attr_t& attr) {
    if (attr.lang_code == 0) return "-";
    std::string letters{static_cast<char>(attr.lang_code >> 8),
                        static_cast<char>(attr.lang_code & 0xFF)};
    return attr.lang_type == 1 ? letters : letters + "?";
}

void print(const char* source, int n, int count, const audio_attr_t* attrs) {
    std::printf("%s %d %d", source, n, count);
    for (int k = 0; k < count && k < 8; ++k) std::printf(" %s", code(attrs[k]).c_str());
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    const OpenedDisc disc = openDiscOrExit(argc, argv, "dvd_audio_reader FOLDER");
    const ifo_handle_t* vmg = disc.vmg;
    for (int n = 1; n <= disc.titleSets; ++n) {
        ifo_handle_t* vts = ifoOpen(disc.dvd, n);
        if (vts) {
            print("vts", n, vts->vtsi_mat->nr_of_vts_audio_streams, vts->vtsi_mat->vts_audio_attr);
            ifoClose(vts);
        } else {
            std::printf("vts %d unreadable\n", n);
        }
        if (disc.haveAttributeTable && n <= vmg->vts_atrt->nr_of_vtss) {
            const vts_attributes_t& record = vmg->vts_atrt->vts[n - 1];
            print("vmg", n, record.nr_of_vtstt_audio_streams, record.vtstt_audio_attr);
        }
    }
    closeDisc(disc);
    return 0;
}
