#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace media {

enum class AudioCoding { kAc3, kDts, kLpcm, kMpeg1, kMpeg2 };

// What an audio stream's own headers say.
struct AudioFormat {
    AudioCoding coding = AudioCoding::kAc3;
    int channels = 0;  // with the LFE channel
    int sampleRate = 0;
    bool lfe = false;  // one of the channels is the LFE channel
    bool operator==(const AudioFormat&) const = default;
};

// "ac3", "dts", "lpcm", "mpeg1", "mpeg2".
std::string codingName(AudioCoding coding);
// "AC-3 5.1 48 кГц", "MPEG-1 2.0 44,1 кГц", "LPCM 2.0 48 кГц".
std::string formatText(const AudioFormat& format);

// The first sound frame header in `data`, found by its sync word and checked field by field;
// none when `data` holds no whole header. A header cut by the packet's end is not read.
std::optional<AudioFormat> ac3Format(const std::uint8_t* data, std::size_t size);
std::optional<AudioFormat> dtsFormat(const std::uint8_t* data, std::size_t size);
std::optional<AudioFormat> mpegAudioFormat(const std::uint8_t* data, std::size_t size);
// LPCM carries its format in the substream header (the bytes after the substream id).
std::optional<AudioFormat> lpcmFormat(const std::uint8_t* header, std::size_t size);

}  // namespace media
