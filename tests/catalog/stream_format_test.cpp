#include "catalog/stream_format.h"

#include <gtest/gtest.h>

namespace {

using ifo::Bytes;

TEST(StreamFormat, AudioCodingChannelsAndRate) {
    const std::pair<Bytes, std::string> cases[] = {
        {{0x04, 0x05, 'e', 'n', 0, 0, 0, 0}, "AC-3, 6 кан., 48 кГц"},
        {{0x40, 0x00, 0, 0, 0, 0, 0, 0}, "MPEG-1, 1 кан., 48 кГц"},
        {{0x60, 0x01, 0, 0, 0, 0, 0, 0}, "MPEG-2 ext, 2 кан., 48 кГц"},
        // LPCM at 96 kHz, 24 bit (quantization bits 7-6 are no part of the text).
        {{0x80, 0x91, 0, 0, 0, 0, 0, 0}, "LPCM, 2 кан., 96 кГц"},
        {{0xC0, 0x0D, 0, 0, 0, 0, 0, 0}, "DTS, 6 кан., 48 кГц"},
        // Values the format leaves undefined: a mode by its number, a rate not named.
        {{0xA0, 0x27, 0, 0, 0, 0, 0, 0}, "кодирование 5, 8 кан."},
        {{0x20, 0x31, 0, 0, 0, 0, 0, 0}, "кодирование 1, 2 кан."},
        // Bits that say nothing of the coding: language type, application mode, bit 3.
        {{0x1F, 0x08, 0, 0, 0, 0, 0, 0}, "AC-3, 1 кан., 48 кГц"},
        {{}, ""},
    };
    for (const auto& [entry, text] : cases) {
        EXPECT_EQ(catalog::audioFormatText(entry), text) << text;
    }
}

TEST(StreamFormat, SubtitleCoding) {
    EXPECT_EQ(catalog::subtitleFormatText({0x01, 0, 'd', 'e', 0, 0}), "2-битные");
    EXPECT_EQ(catalog::subtitleFormatText({0x1F, 0, 0, 0, 0, 0}), "2-битные");
    EXPECT_EQ(catalog::subtitleFormatText({0x21, 0, 0, 0, 0, 0}), "кодирование 1");
    EXPECT_EQ(catalog::subtitleFormatText({0xE0, 0, 0, 0, 0, 0}), "кодирование 7");
    EXPECT_EQ(catalog::subtitleFormatText({}), "");
}

}  // namespace
