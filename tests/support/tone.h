#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

// The strongest frequency of the left channel of interleaved stereo samples, from `from` for
// `frames` frames, in steps of 10 Hz from 100 to 2000 Hz (Goertzel's filter at each).
double dominantFrequency(const std::vector<std::int16_t>& stereo, int rate, std::size_t from,
                         std::size_t frames);

// A 16-bit PCM WAV file: its layout and its samples; none unless it is one.
struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};
std::optional<Wav> readWav(const std::string& path);

}  // namespace fixtures
