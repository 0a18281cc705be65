#pragma once

#include <string>

#include "media/title_cells.h"

namespace media {

constexpr double kAudioSampleSeconds = 10;

// Ten seconds of listed audio stream `stream` of the title set's longest title from `startSeconds`,
// decoded, as a 48 kHz stereo 16-bit WAV file at `path`.
void writeAudioSample(const std::string& disc, int titleSet, ListedStream stream,
                      double startSeconds, const std::string& path, const LogLine& log);
// The first picture of listed subtitle stream `stream` at or after `startSeconds`, alone at its
// place on a transparent frame-sized canvas, as an RGBA PNG file at `path`.
void writeSubtitleSample(const std::string& disc, int titleSet, ListedStream stream,
                         double startSeconds, const std::string& path, const LogLine& log);
// Both leave no file at `path` when they throw (ifo::Error).

}  // namespace media
