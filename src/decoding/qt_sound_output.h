#pragma once

#include <memory>

#include "decoding/decoding.h"

namespace decoding {

// Qt Multimedia is loaded with the decoding module, not with the program.
// True when the system has a default sound output.
bool haveQtSoundOutput();
// The default output through QAudioSink, fed from a buffer of its own.
std::unique_ptr<SoundOutput> qtSoundOutput();

}  // namespace decoding
