/*
 * Reads what an audio stream's own headers declare and names it for display. The AC-3, DTS and
 * MPEG readers let firstHeader try each place where a sync byte occurs. Each checks the following
 * bits with Bits and takes the first candidate whose fields are all legal, so a sync byte met by
 * chance in sample data is passed over. LPCM instead reads one format byte at a fixed place.
 */
#include "media/audio_header.h"

#include "ifo/layout.h"

namespace media {

namespace {

// Reads bits most significant first; past the end it yields zeros and sets `overrun`.
class Bits {
  public:
    Bits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    // One bit per step, most significant first: take(2) on a first byte 0b10xxxxxx yields 2.
    unsigned take(int count) {
        unsigned value = 0;
        for (int i = 0; i < count; ++i, ++at_) {
            const std::size_t byte = at_ / 8;
            if (byte >= size_) {
                overrun = true;
                value <<= 1;
                continue;
            }
            value = (value << 1) | ((data_[byte] >> (7 - at_ % 8)) & 1u);
        }
        return value;
    }
    bool overrun = false;

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// The first `format(data + at, size - at)` that reads, from each place a sync word starts.
template <typename Read>
std::optional<AudioFormat> firstHeader(const std::uint8_t* data, std::size_t size,
                                       std::uint8_t sync, Read read) {
    // Each reader checks for itself that enough bytes follow the sync byte.
    for (std::size_t at = 0; at + 1 < size; ++at) {
        if (data[at] != sync) continue;
        if (auto format = read(data + at, size - at)) return format;
    }
    return std::nullopt;
}

std::string rateText(int rate) {
    std::string text = std::to_string(rate / 1000);
    // Only the hundreds survive, as one decimal: 44100 gives "44" and ",1".
    if (rate % 1000) text += "," + std::to_string(rate % 1000 / 100);
    return text + " кГц";
}

}  // namespace

std::string codingName(AudioCoding coding) {
    switch (coding) {
        case AudioCoding::kAc3:
            return "ac3";
        case AudioCoding::kDts:
            return "dts";
        case AudioCoding::kLpcm:
            return "lpcm";
        case AudioCoding::kMpeg1:
            return "mpeg1";
        case AudioCoding::kMpeg2:
            return "mpeg2";
    }
    return {};
}

std::string formatText(const AudioFormat& format) {
    // Indexed by the enumerator's value, so it must follow AudioCoding's order.
    static constexpr const char* kNames[] = {"AC-3", "DTS", "LPCM", "MPEG-1", "MPEG-2"};
    // channels includes the LFE channel: 6 with lfe gives "5.1", and 2 without gives "2.0".
    const std::string layout = format.lfe ? std::to_string(format.channels - 1) + ".1"
                                          : std::to_string(format.channels) + ".0";
    return std::string(kNames[static_cast<int>(format.coding)]) + " " + layout + " " +
           rateText(format.sampleRate);
}

std::optional<AudioFormat> ac3Format(const std::uint8_t* data, std::size_t size) {
    return firstHeader(
        data, size, 0x0B, [](const std::uint8_t* p, std::size_t n) -> std::optional<AudioFormat> {
            // sync word, CRC, then fscod/frmsizecod, bsid/bsmod, acmod and its mix levels, lfeon.
            if (n < 8 || p[1] != 0x77) return std::nullopt;
            Bits bits(p + 4, n - 4);
            const unsigned fscod = bits.take(2);
            const unsigned frmsizecod = bits.take(6);
            const unsigned bsid = bits.take(5);
            bits.take(3);
            // fscod 3 has no entry in kRates; a failing check rejects this candidate, and
            // firstHeader tries the next sync byte.
            if (fscod == 3 || frmsizecod >= 38 || bsid > 10) return std::nullopt;
            const unsigned acmod = bits.take(3);
            // Mix-level fields exist only for some acmod values (three front channels, surround
            // channels, or stereo); skipping them reaches lfeon.
            if ((acmod & 1) && acmod != 1) bits.take(2);
            if (acmod & 4) bits.take(2);
            if (acmod == 2) bits.take(2);
            const unsigned lfe = bits.take(1);
            if (bits.overrun) return std::nullopt;
            // acmod has three bits, so every value has an entry; acmod 7 with lfeon gives 5 + 1 =
            // 6 channels.
            static constexpr int kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
            static constexpr int kRates[3] = {48000, 44100, 32000};
            return AudioFormat{AudioCoding::kAc3, kChannels[acmod] + static_cast<int>(lfe),
                               kRates[fscod], lfe != 0};
        });
}

std::optional<AudioFormat> dtsFormat(const std::uint8_t* data, std::size_t size) {
    return firstHeader(
        data, size, 0x7F, [](const std::uint8_t* p, std::size_t n) -> std::optional<AudioFormat> {
            // The 16-bit big-endian core sync word 7FFE8001, then the frame header.
            if (n < 11 || p[1] != 0xFE || p[2] != 0x80 || p[3] != 0x01) return std::nullopt;
            Bits bits(p + 4, n - 4);
            // The 11-byte minimum covers all 55 bits read after the sync word.
            bits.take(1 + 5 + 1 + 7 + 14);  // frame type, deficit samples, CRC flag, blocks, size
            const unsigned amode = bits.take(6);
            const unsigned sfreq = bits.take(4);
            bits.take(5 + 1 + 1 + 1 + 1 + 1 + 3 + 1 + 1);  // rate … ASPF
            const unsigned lff = bits.take(2);
            static constexpr int kRates[16] = {0, 8000, 16000, 32000, 0,     0, 11025, 22050, 44100,
                                               0, 0,    12000, 24000, 48000, 0, 0};
            static constexpr int kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
            // A zero rate marks a frequency code with no rate here; lff 1 or 2 adds one LFE
            // channel, and 3 is refused.
            if (bits.overrun || kRates[sfreq] == 0 || amode > 15 || lff == 3) return std::nullopt;
            return AudioFormat{AudioCoding::kDts, kChannels[amode] + (lff ? 1 : 0), kRates[sfreq],
                               lff != 0};
        });
}

std::optional<AudioFormat> mpegAudioFormat(const std::uint8_t* data, std::size_t size) {
    return firstHeader(
        data, size, 0xFF, [](const std::uint8_t* p, std::size_t n) -> std::optional<AudioFormat> {
            if (n < 4 || (p[1] & 0xE0) != 0xE0) return std::nullopt;
            const unsigned version = (p[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
            const unsigned layer = (p[1] >> 1) & 3;
            const unsigned bitrate = p[2] >> 4;
            const unsigned rate = (p[2] >> 2) & 3;
            // Version 1 and layer 0 are reserved, and bitrate index 15 and rate index 3 are
            // invalid.
            if (version == 1 || layer == 0 || bitrate == 15 || rate == 3) return std::nullopt;
            static constexpr int kRates[3] = {44100, 48000, 32000};
            // MPEG-2 halves and MPEG-2.5 quarters the rate: version 2 with rate index 0 gives
            // 44100 / 2 = 22050, and both report kMpeg2.
            const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
            const int channels = (p[3] >> 6) == 3 ? 1 : 2;
            return AudioFormat{version == 3 ? AudioCoding::kMpeg1 : AudioCoding::kMpeg2, channels,
                               kRates[rate] / divisor};
        });
}

std::optional<AudioFormat> lpcmFormat(const std::uint8_t* header, std::size_t size) {
    // A rate field above 1 or a quantisation value of 3 is refused, so only 48 and 96 kHz pass.
    if (size <= ifo::kLpcmFormatByte) return std::nullopt;
    const std::uint8_t format = header[ifo::kLpcmFormatByte];
    const unsigned rate = (format >> ifo::kLpcmSampleRateShift) & 3;
    if (rate > 1 || (format >> ifo::kLpcmQuantisationShift) == 3) return std::nullopt;
    return AudioFormat{AudioCoding::kLpcm, (format & ifo::kLpcmChannelsMask) + 1,
                       rate == 0 ? 48000 : 96000};
}

}  // namespace media
