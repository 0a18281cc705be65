/*
 * Turns a stream's raw attribute entry into the short coding description the streams window shows.
 * It reads the coding mode from the top bits of one byte and, for audio, the channels and sample
 * rate from another. Entries shorter than the format's entry size give an empty string.
 */
#include "catalog/stream_format.h"

#include "ifo/layout.h"

namespace catalog {

namespace {

std::string codingText(int mode) { return "кодирование " + std::to_string(mode); }

}  // namespace

std::string audioFormatText(const ifo::Bytes& attributes) {
    if (attributes.size() < ifo::kAudioEntrySize) return {};
    // Modes the switch does not name are shown as their number, e.g. 5 gives "кодирование 5".
    const int mode = attributes[ifo::kAudioCodingByte] >> ifo::kAudioCodingShift;
    const std::uint8_t sound = attributes[ifo::kAudioSoundByte];
    std::string text;
    switch (mode) {
        case 0:
            text = "AC-3";
            break;
        case 2:
            text = "MPEG-1";
            break;
        case 3:
            text = "MPEG-2 ext";
            break;
        case 4:
            text = "LPCM";
            break;
        case 6:
            text = "DTS";
            break;
        default:
            text = codingText(mode);
            break;
    }
    // The channel field counts from zero, so a field value of 5 shows as "6 кан.".
    text += ", " + std::to_string((sound & ifo::kAudioChannelsMask) + 1) + " кан.";
    switch ((sound >> ifo::kAudioSampleRateShift) & ifo::kAudioSampleRateMask) {
        case 0:
            text += ", 48 кГц";
            break;
        case 1:
            text += ", 96 кГц";
            break;
        default:
            break;  // reserved values name no rate
    }
    return text;
}

std::string subtitleFormatText(const ifo::Bytes& attributes) {
    if (attributes.size() < ifo::kSubpictureEntrySize) return {};
    const int mode = attributes[ifo::kSubpictureCodingByte] >> ifo::kSubpictureCodingShift;
    return mode == 0 ? "2-битные" : codingText(mode);
}

}  // namespace catalog
