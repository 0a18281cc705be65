#pragma once

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

// A disc as libdvdread opens it for one of the readers: the disc and its Video Manager.
struct OpenedDisc {
    dvd_reader_t* dvd = nullptr;
    ifo_handle_t* vmg = nullptr;
    int titleSets = 0;
    bool haveAttributeTable = false;  // the Video Manager's copy of the title sets' attributes
};

// Opens the disc named by the reader's only argument, collecting libdvdread's warnings, and
// reads the Video Manager with its attribute table. When the arguments are wrong, or the disc
// or its Video Manager (with its title table) cannot be read, says so on stderr and ends the
// reader: status 2 for the arguments, 1 for the disc.
OpenedDisc openDiscOrExit(int argc, char** argv, const char* usage);

// Closes the Video Manager and the disc, then prints the collected warnings as
// "warning: …" lines.
void closeDisc(const OpenedDisc& disc);
