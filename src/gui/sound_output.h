#pragma once

#include <memory>

#include "stream_player.h"

namespace gui {

// Puts every player made from now on (without a factory of its own) on `factory`'s outputs;
// an empty one goes back to the system's output. For tests, which have no sound device.
void useSoundOutput(SoundOutputFactory factory);
// The factory set by useSoundOutput; empty when none is.
const SoundOutputFactory& chosenSoundOutput();

// True when the system has a default sound output.
bool haveSoundOutput();
// The default output through Qt Multimedia's QAudioSink, fed from a buffer of its own.
std::unique_ptr<SoundOutput> defaultSoundOutput();

}  // namespace gui
