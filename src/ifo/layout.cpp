/*
 * Builds and parses lower-case title-set file names by fixed character positions.
 */
#include "ifo/layout.h"

#include <cstdio>

namespace ifo {

std::string titleSetIfoName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "vts_%02d_0.ifo", n);
    return name;
}

std::string titleSetVobName(int n, int part) {
    char name[16];
    std::snprintf(name, sizeof name, "vts_%02d_%d.vob", n, part);
    return name;
}

// Keeps "vts_07_0." (nine characters) and appends "bup"; "video_ts.ifo" likewise gives
// "video_ts.bup".
std::string backupName(const std::string& ifoName) { return ifoName.substr(0, 9) + "bup"; }

int titleSetNumber(const std::string& ifoName) {
    return (ifoName.at(4) - '0') * 10 + (ifoName.at(5) - '0');
}

}  // namespace ifo
