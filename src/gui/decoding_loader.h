#pragma once

#include <QString>

#include "media/decoding.h"

namespace gui {

// Starts loading the decoding module in the background, once: the streams window asks for it
// when it is made, so that the first click finds it loaded.
void preloadDecoding();
// The decoding module, loaded on the first call (waiting for a preload under way); null when
// it cannot be loaded, with the reason in `why`.
media::Decoding* decoding(QString* why = nullptr);

}  // namespace gui
