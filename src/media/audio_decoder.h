#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "media/stream_coding.h"

namespace media {

constexpr int kSampleRate = 48000;
constexpr int kChannels = 2;

// Receives decoded sound: `frames` stereo frames of interleaved 16-bit samples at 48 kHz.
using PcmOut = std::function<void(const std::int16_t* samples, std::size_t frames)>;

// One audio stream's elementary bytes to 48 kHz stereo 16-bit PCM, through libavcodec (its
// parser cuts the bytes into frames where the coding needs one) and libswresample (which
// downmixes more channels to two).
class AudioDecoder {
  public:
    // Throws ifo::Error for a coding that libavcodec does not decode here.
    explicit AudioDecoder(StreamCoding coding);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // The stream's next bytes: for LPCM one packet's data with its three bytes of format
    // before it, for the others any piece of the stream.
    void feed(const std::uint8_t* data, std::size_t size, const PcmOut& out);
    // Decodes what the parser still holds.
    void flush(const PcmOut& out);
    // Frames the decoder refused as damaged.
    int damaged() const { return damaged_; }

  private:
    struct Codec;
    void decode(const std::uint8_t* data, std::size_t size, const PcmOut& out);
    void drain(const PcmOut& out);

    std::unique_ptr<Codec> codec_;
    int damaged_ = 0;
    bool decodedAny_ = false;
};

}  // namespace media
