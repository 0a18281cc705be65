/*
 * Measures test audio. A Goertzel filter scores one frequency over the left channel, and a 10 Hz
 * sweep keeps the strongest score. readWav parses a WAV file with the canonical 44-byte header
 * into interleaved 16-bit samples.
 */
#include "support/tone.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace fixtures {

namespace {

double power(const std::vector<std::int16_t>& stereo, int rate, std::size_t from,
             std::size_t frames, double frequency) {
    // Goertzel's coefficient 2·cos(2πf/rate); e.g. f = 1000 at rate 48000 gives 2·cos(0.1309) ≈
    // 1.983.
    const double coefficient = 2 * std::cos(2 * M_PI * frequency / rate);
    double previous = 0, beforePrevious = 0;
    // Only the even indices are read, which are the left channel; the loop also ends at the last
    // sample when `frames` reaches past it.
    for (std::size_t i = from; i < from + frames && 2 * i < stereo.size(); ++i) {
        const double current = stereo[2 * i] + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // The squared magnitude of the last two states, neither windowed nor normalised, so it only
    // compares frequencies over the same span.
    return previous * previous + beforePrevious * beforePrevious -
           coefficient * previous * beforePrevious;
}

std::uint32_t little(const std::vector<char>& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    // Little-endian, built from the highest byte down; e.g. bytes 44 AC 00 00 with size 4 give
    // 0xAC44 = 44100.
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes[at + i]);
    return value;
}

}  // namespace

double dominantFrequency(const std::vector<std::int16_t>& stereo, int rate, std::size_t from,
                         std::size_t frames) {
    double best = 0, bestPower = -1;
    for (double frequency = 100; frequency <= 2000; frequency += 10) {
        const double p = power(stereo, rate, from, frames, frequency);
        // Strictly greater, so on a tie the lower of the 191 frequencies is kept.
        if (p > bestPower) {
            bestPower = p;
            best = frequency;
        }
    }
    return best;
}

std::optional<Wav> readWav(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), {}};
    // Only the canonical layout passes: "WAVE" followed directly by "fmt ", format tag 1 (PCM),
    // and a "data" chunk at 36 whose size exactly fills the rest of the file.
    if (bytes.size() < 44 || std::string(bytes.data(), 4) != "RIFF" ||
        std::string(bytes.data() + 8, 8) != "WAVEfmt " || little(bytes, 20, 2) != 1) {
        return std::nullopt;
    }
    Wav wav;
    wav.channels = static_cast<int>(little(bytes, 22, 2));
    wav.rate = static_cast<int>(little(bytes, 24, 4));
    wav.bits = static_cast<int>(little(bytes, 34, 2));
    const std::size_t size = little(bytes, 40, 4);
    if (std::string(bytes.data() + 36, 4) != "data" || 44 + size != bytes.size())
        return std::nullopt;
    // Each byte pair becomes one signed sample whatever `channels` and `bits` say; the samples
    // stay interleaved.
    for (std::size_t at = 44; at + 1 < bytes.size(); at += 2) {
        wav.samples.push_back(static_cast<std::int16_t>(little(bytes, at, 2)));
    }
    return wav;
}

}  // namespace fixtures
