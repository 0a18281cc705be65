/*
 * Opens a DVD folder or image through libdvdread for the test readers, and closes it again. Bad
 * arguments or an unreadable Video Manager end the process. The logger passed to DVDOpen2 routes
 * libdvdread's messages to the warning collector, and closeDisc prints them last, after the disc
 * is closed.
 */
#include "dvdread_disc.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dvdread_warnings.h"

OpenedDisc openDiscOrExit(int argc, char** argv, const char* usage) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s\n", usage);
        std::exit(2);
    }
    const dvd_logger_cb logger = warningCollector();
    OpenedDisc disc;
    disc.dvd = DVDOpen2(nullptr, &logger, argv[1]);
    if (!disc.dvd) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        std::exit(1);
    }
    disc.vmg = ifoOpen(disc.dvd, 0);
    if (!disc.vmg || !disc.vmg->tt_srpt) {
        std::fprintf(stderr, "cannot read the Video Manager\n");
        std::exit(1);
    }
    disc.titleSets = disc.vmg->vmgi_mat->vmg_nr_of_title_sets;
    // A nonzero return means the attribute table was read; main indexes vts_atrt only when this
    // flag is set.
    disc.haveAttributeTable = ifoRead_VTS_ATRT(disc.vmg) != 0;
    return disc;
}

void closeDisc(const OpenedDisc& disc) {
    ifoClose(disc.vmg);
    DVDClose(disc.dvd);
    for (const std::string& warning : collectedWarnings()) {
        std::printf("warning: %s\n", warning.c_str());
    }
}
