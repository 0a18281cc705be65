#include "support/sample_disc.h"

namespace fixtures {

Disc sampleDisc() {
    Disc disc;
    disc.upperCase = true;
    TitleSet menu;
    menu.minutes = 0x02;
    TitleSet movie;
    movie.hours = 0x01;
    movie.minutes = 0x45;
    // AC-3, DTS and LPCM without a language.
    movie.streams = {{"ru"}, {"en", 0xC4}, {"", 0x80}};
    movie.subtitles = {{"ru"}, {"en"}};
    disc.titleSets = {menu, movie};
    return disc;
}

}  // namespace fixtures
