#pragma once

#include "disc_builder.h"

namespace fixtures {

// A small disc to try the program on: a two-minute menu title set and a 1:45 movie with a
// Russian, an English and an unlabelled audio stream, in upper-case names as discs carry them.
Disc sampleDisc();

}  // namespace fixtures
