// The probe's parsing on packs built here byte by byte: damaged packs are counted and none of
// their packets trusted, subpicture units are joined across packets and their display control
// sequences walked within bounds, and headers cut short are not read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/audio_header.h"
#include "media/pes_pack.h"
#include "media/probe_text.h"
#include "media/subpicture_units.h"
#include "media/vob_tally.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A PES packet of private stream 1 with `substream`, `data` after the substream header, with
// a PTS when `pts`.
Bytes privatePacket(std::uint8_t substream, const Bytes& data, bool pts = false,
                    const Bytes& substreamHeader = {}) {
    Bytes header = pts ? Bytes{0x81, 0x80, 5, 0x21, 0, 1, 0, 1} : Bytes{0x81, 0, 0};
    Bytes body = header;
    body.push_back(substream);
    body.insert(body.end(), substreamHeader.begin(), substreamHeader.end());
    body.insert(body.end(), data.begin(), data.end());
    Bytes packet{0,
                 0,
                 1,
                 0xBD,
                 static_cast<std::uint8_t>(body.size() >> 8),
                 static_cast<std::uint8_t>(body.size())};
    packet.insert(packet.end(), body.begin(), body.end());
    return packet;
}

// A 2048-byte pack: the pack header, the packets, a padding packet for the rest.
Bytes pack(const std::vector<Bytes>& packets) {
    Bytes p{0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};
    for (const Bytes& packet : packets) p.insert(p.end(), packet.begin(), packet.end());
    const std::size_t rest = media::kPackSize - p.size() - 6;
    Bytes padding{
        0, 0, 1, 0xBE, static_cast<std::uint8_t>(rest >> 8), static_cast<std::uint8_t>(rest)};
    padding.resize(6 + rest, 0xFF);
    p.insert(p.end(), padding.begin(), padding.end());
    return p;
}

// A subpicture unit of `size` bytes whose sequences (delay, next, commands) start at `first`.
Bytes unit(const std::vector<Bytes>& sequences) {
    Bytes u{0, 0, 0, 0, 0xAA, 0xBB};  // size, first sequence, two bytes of "pixels"
    const std::size_t first = u.size();
    u[2] = static_cast<std::uint8_t>(first >> 8);
    u[3] = static_cast<std::uint8_t>(first);
    std::size_t at = first;
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const std::size_t next = i + 1 < sequences.size() ? at + 4 + sequences[i].size() : at;
        Bytes sequence{0, 0, static_cast<std::uint8_t>(next >> 8), static_cast<std::uint8_t>(next)};
        sequence.insert(sequence.end(), sequences[i].begin(), sequences[i].end());
        u.insert(u.end(), sequence.begin(), sequence.end());
        at += sequence.size();
    }
    u[0] = static_cast<std::uint8_t>(u.size() >> 8);
    u[1] = static_cast<std::uint8_t>(u.size());
    return u;
}

const Bytes kShown{0x01, 0x03, 0x12, 0x34, 0x05, 0, 0, 0, 0, 0, 0, 0xFF};
const Bytes kForced{0x00, 0x03, 0x12, 0x34, 0xFF};
const Bytes kStop{0x02, 0xFF};
// An AC-3 sync frame's header: 48 kHz, acmod 7 (3/2), LFE on.
const Bytes kAc3{0x0B, 0x77, 0, 0, 0x0A, 0x40, 0xE1, 0x00};

// An AC-3 packet: frame count and first access unit pointer before the frame.
Bytes ac3Packet(std::uint8_t substream) {
    return privatePacket(substream, kAc3, false, Bytes{1, 0, 1});
}

TEST(PackParsing, ADamagedPackCountsNoneOfItsPackets) {
    media::VobTally tally;
    Bytes damaged = pack({ac3Packet(0x80), ac3Packet(0x81)});
    // The second packet's length now reaches past the pack.
    const std::size_t second = 14 + ac3Packet(0x80).size();
    damaged[second + 4] = 0x09;
    tally.addPack(damaged.data());
    tally.addPack(pack({ac3Packet(0x82)}).data());
    EXPECT_EQ(tally.damagedPacks(), 1u);
    EXPECT_EQ(tally.audio(media::StreamCoding::kAc3, 0).packets, 0u);
    EXPECT_EQ(tally.audio(media::StreamCoding::kAc3, 2).packets, 1u);
    const auto format = tally.audio(media::StreamCoding::kAc3, 2).format;
    ASSERT_TRUE(format);
    EXPECT_EQ(*format, (media::AudioFormat{media::AudioCoding::kAc3, 6, 48000, true}));

    Bytes noPack = pack({});
    noPack[3] = 0xB9;
    tally.addPack(noPack.data());
    EXPECT_EQ(tally.damagedPacks(), 2u);
}

TEST(PackParsing, HeadersCutShortAreNotRead) {
    for (std::size_t size = 0; size < kAc3.size(); ++size) {
        EXPECT_FALSE(media::ac3Format(kAc3.data(), size)) << size;
    }
    EXPECT_FALSE(media::lpcmFormat(Bytes{0, 0, 0, 0}.data(), 4));
    const Bytes mpeg{0xFF, 0xFD, 0x84, 0xC0};  // MPEG-1 layer II, 48 kHz, mono
    EXPECT_FALSE(media::mpegAudioFormat(mpeg.data(), 3));
    EXPECT_EQ(*media::mpegAudioFormat(mpeg.data(), 4),
              (media::AudioFormat{media::AudioCoding::kMpeg1, 1, 48000}));
}

TEST(PackParsing, SubpictureUnitsAreJoinedAndTheirSequencesCounted) {
    struct Case {
        const char* name;
        std::vector<Bytes> sequences;
        std::uint64_t pictures, forced, damaged;
    };
    const Case cases[] = {
        {"shown then stopped", {kShown, kStop}, 1, 0, 0},
        {"forced then stopped", {kForced, kStop}, 1, 1, 0},
        {"no end command", {Bytes{0x01, 0x03, 0x12}}, 0, 0, 1},
        {"unknown command", {Bytes{0x01, 0x09, 0xFF}}, 0, 0, 1},
        {"colour-contrast change past the unit", {Bytes{0x07, 0x40, 0x00, 0xFF}}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes whole = unit(c.sequences);
        // Split across two packets: the first has the PTS.
        const std::size_t half = whole.size() / 2;
        media::SubpictureUnits units;
        units.add(whole.data(), half, true);
        units.add(whole.data() + half, whole.size() - half, false);
        const media::SubpictureCounts counts = units.finish();
        EXPECT_EQ(counts.pictures, c.pictures);
        EXPECT_EQ(counts.forced, c.forced);
        EXPECT_EQ(counts.damaged, c.damaged);
    }
}

TEST(PackParsing, SequencesThatLeadBackOrOutsideEndTheWalk) {
    Bytes looped = unit({kShown, kStop});
    // The second sequence points back at the first instead of at itself.
    const std::size_t second = 6 + 4 + kShown.size();
    looped[second + 2] = 0;
    looped[second + 3] = 6;
    media::SubpictureCounts counts;
    EXPECT_FALSE(media::countSequences(looped.data(), looped.size(), counts));
    Bytes outside = unit({kShown});
    outside[2] = 0xFF;  // the first sequence beyond the unit
    EXPECT_FALSE(media::countSequences(outside.data(), outside.size(), counts));
}

TEST(PackParsing, AUnitCutShortByTheNextIsDamaged) {
    const Bytes whole = unit({kShown, kStop});
    media::VobTally tally;
    tally.addPack(
        pack({privatePacket(0x21, Bytes(whole.begin(), whole.begin() + 8), true)}).data());
    tally.addPack(pack({privatePacket(0x21, whole, true)}).data());
    const media::SubpictureCounts counts = tally.subpicture(1).units.finish();
    EXPECT_EQ(tally.subpicture(1).packets, 2u);
    EXPECT_EQ(counts.pictures, 1u);
    EXPECT_EQ(counts.damaged, 1u);
}

// The findings' Russian texts take the noun's form for the number.
TEST(FindingText, CountsTakeTheirPlurals) {
    struct Case {
        std::uint64_t pictures, forced;
        std::string text;
    };
    for (const Case& c : {Case{1, 0, "1 картинка, принудительных нет"},
                          Case{2, 1, "2 картинки, из них 1 принудительная"},
                          Case{5, 2, "5 картинок, из них 2 принудительные"},
                          Case{11, 11, "11 картинок, из них 11 принудительных"},
                          Case{21, 5, "21 картинка, из них 5 принудительных"},
                          Case{112, 22, "112 картинок, из них 22 принудительные"},
                          Case{0, 0, "в VOB нет ни одной целой картинки"}}) {
        media::ProbedSubtitle subtitle;
        subtitle.packets = 1;
        subtitle.pictures = c.pictures;
        subtitle.forcedPictures = c.forced;
        EXPECT_EQ(media::subtitleFindingText(subtitle), c.text);
    }
    media::ProbedAudio audio;
    audio.family = media::StreamCoding::kAc3;
    for (const auto& [packets, text] : {std::pair<std::uint64_t, std::string>{1, "1 пакет"},
                                        {3, "3 пакета"},
                                        {14, "14 пакетов"},
                                        {101, "101 пакет"}}) {
        audio.packets = packets;
        EXPECT_EQ(media::audioFindingText(audio), "есть в VOB: " + text + ", AC-3");
    }
}

}  // namespace
