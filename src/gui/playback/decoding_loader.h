#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "decoding/decoding.h"

namespace gui {

// Starts loading the decoding module in the background, once: the streams window asks for it
// when it is made, so that the first click finds it loaded.
void preloadDecoding();
// The module once it is loaded; else null, with why (loading, or why it failed) in `why`.
decoding::Decoding* loadedDecoding(QString* why);
// Calls `loaded` on `context`'s thread once the module has loaded (or failed to).
void whenDecodingLoaded(QObject* context, std::function<void()> loaded);
// The decoding module, loaded on the first call (waiting for a preload under way); null when
// it cannot be loaded, with the reason in `why`.
decoding::Decoding* decoding(QString* why = nullptr);

}  // namespace gui
