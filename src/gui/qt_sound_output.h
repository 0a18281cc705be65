#pragma once

#include <memory>

#include "media/decoding.h"

namespace gui {

// Part of the decoding module: Qt Multimedia is loaded with it, not with the program.
// True when the system has a default sound output.
bool haveQtSoundOutput();
// The default output through QAudioSink, fed from a buffer of its own.
std::unique_ptr<media::SoundOutput> qtSoundOutput();

}  // namespace gui
