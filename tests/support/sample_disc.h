#pragma once

#include "support/disc_builder.h"

namespace fixtures {

// A small disc to try the program on: a two-minute menu title set and a 1:45 movie with a
// Russian (AC-3), an English (DTS) and an unlabelled (LPCM) audio stream and Russian and English
// subtitles, in upper-case names as discs carry them.
Disc sampleDisc();

}  // namespace fixtures
