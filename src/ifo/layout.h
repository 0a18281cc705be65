#pragma once

// Every file name and byte position of the DVD-Video information files that the program
// touches. The scan and the write name these; they compute no raw positions of their own.
// Multi-byte numbers are big-endian; a sector is 2048 bytes.

#include <cstddef>
#include <cstdint>
#include <string>

namespace ifo {

constexpr std::uint64_t kSectorSize = 2048;
// No file of a disc is longer: the title's video is split into files of at most 1 GiB.
constexpr std::uint64_t kLongestDiscFile = 1ULL << 30;
constexpr int kMaxTitleSets = 99;
constexpr int kAudioStreams = 8;
constexpr int kAudioEntrySize = 8;
constexpr int kSubpictureStreams = 32;
constexpr int kSubpictureEntrySize = 6;

inline const std::string kVmgIfo = "video_ts.ifo";
inline const std::string kVmgBup = "video_ts.bup";
inline const std::string kVideoTsFolder = "video_ts";

// "vts_01_0.ifo" … "vts_99_0.ifo".
std::string titleSetIfoName(int n);
// "vts_01_0.vob" (the menus) and "vts_01_1.vob" … "vts_01_9.vob" (the titles) of title set n.
std::string titleSetVobName(int n, int part);
// The first nine characters (everything up to and including the point) followed by "bup".
std::string backupName(const std::string& ifoName);
// The decimal number formed by the fifth and sixth characters ("vts_07_0.ifo" gives 7).
int titleSetNumber(const std::string& ifoName);

// The identifiers the two kinds of information file begin with.
inline const std::string kVmgIdentifier = "DVDVIDEO-VMG";
inline const std::string kVtsIdentifier = "DVDVIDEO-VTS";

// --- video_ts.ifo / video_ts.bup (VMGI) ---

// The number of title sets (16 bits).
constexpr std::uint64_t kVmgTitleSetCount = 62;
// The first-play program chain's offset from the file's start (32 bits; 0 for none), the
// sector of the menus' table VMGM_PGCI_UT (laid out as VTSM_PGCI_UT) and of the menu VOB's
// VOBU address map VMGM_VOBU_ADMAP (laid out as VTSM_VOBU_ADMAP), 32 bits each.
constexpr std::uint64_t kVmgFirstPlayChain = 0x84;
constexpr std::uint64_t kVmgMenuChainTableSector = 0xC8;
constexpr std::uint64_t kVmgMenuVobuMapSector = 0xDC;
inline const std::string kVmgVob = "video_ts.vob";
// The start sector of TT_SRPT, the table of titles (32 bits): the number of titles (16 bits) at
// its start, then from byte 8 one 12-byte entry per title, whose byte 6 is its title set.
constexpr std::uint64_t kVmgTitleTableSector = 0xC4;
constexpr std::uint64_t titleTableCount(std::uint64_t table) { return table; }
constexpr std::uint64_t titleEntrySet(std::uint64_t table, int title) {
    return table + 8 + 12 * static_cast<std::uint64_t>(title - 1) + 6;
}
// The start sector of VMG_VTS_ATRT (32 bits).
constexpr std::uint64_t kVmgAttributeTableSector = 208;

// VMG_VTS_ATRT at `table`: the number of title sets (16 bits) at its start, then from byte 8
// one 4-byte search pointer per title set, the record's offset from the table's start.
constexpr std::uint64_t attributeTableCount(std::uint64_t table) { return table; }
constexpr std::uint64_t attributeSearchPointer(std::uint64_t table, int n) {
    return table + 4 * static_cast<std::uint64_t>(n) + 4;
}
// From its byte 8 on, the attribute record at R mirrors the title set's VTSI_MAT from byte
// 256: byte p of the title set file is copied at R + 8 + (p − 256).
constexpr std::uint64_t recordMirror(std::uint64_t r, std::uint64_t p) { return r + 8 + p - 256; }
// The record's last byte, counted from its start (32 bits at its start). Records may end before
// the whole subpicture table; what follows belongs to the next record.
constexpr std::uint64_t recordLastByte(std::uint64_t r) { return r; }

// --- vts_NN_0.ifo / vts_NN_0.bup (VTSI) ---

// The title set's video attributes (VTS_V_ATR, 2 bytes): the display aspect ratio in the
// first byte's bits 3-2, 0 for 4:3 and 3 for 16:9.
constexpr std::uint64_t kVtsVideoAttributes = 0x200;
constexpr int kVideoAspectShift = 2;
constexpr std::uint8_t kVideoAspectMask = 0x03;
constexpr int kVideoAspectWide = 3;

// The number of audio streams (16 bits), then 8 attribute entries of 8 bytes.
constexpr std::uint64_t kVtsAudioCount = 514;
constexpr std::uint64_t vtsAudioEntry(int k) { return 516 + 8 * (k - 1); }
// One past the last byte of the audio attribute table.
constexpr std::uint64_t kVtsAudioTableEnd = 580;
// The number of subpicture streams (16 bits), then 32 attribute entries of 6 bytes.
constexpr std::uint64_t kVtsSubpictureCount = 0x254;
constexpr std::uint64_t vtsSubpictureEntry(int k) { return 0x256 + 6 * (k - 1); }
constexpr std::uint64_t kVtsSubpictureTableEnd = 0x256 + 6 * 32;

// Within an audio or subpicture attribute entry: the language code (2 bytes) and the code
// extension, the stream's purpose (1 byte).
constexpr std::uint64_t kEntryLanguage = 2;
constexpr std::uint64_t kEntryCodeExtension = 5;
// The language type: bits 3-2 of an audio entry's first byte, bits 1-0 of a subpicture
// entry's; 01 says the code is meaningful, and players ignore a code without it.
constexpr std::uint8_t kAudioLanguageTypeMask = 0x0C;
constexpr std::uint8_t kAudioLanguageTypeCode = 0x04;
constexpr std::uint8_t kSubpictureLanguageTypeMask = 0x03;
constexpr std::uint8_t kSubpictureLanguageTypeCode = 0x01;
// The coding of an audio entry: its mode in bits 7-5 of byte 0 (0 AC-3, 2 MPEG-1, 3 MPEG-2
// with extension, 4 LPCM, 6 DTS); in byte 1 the sample rate in bits 5-4 (0 48 kHz, 1 96 kHz)
// and the number of channels less one in bits 2-0.
constexpr std::uint64_t kAudioCodingByte = 0;
constexpr int kAudioCodingShift = 5;
constexpr std::uint64_t kAudioSoundByte = 1;
constexpr int kAudioSampleRateShift = 4;
constexpr std::uint8_t kAudioSampleRateMask = 0x03;
constexpr std::uint8_t kAudioChannelsMask = 0x07;
// The coding of a subpicture entry: its mode in bits 7-5 of byte 0, 0 for 2-bit run-length.
constexpr std::uint64_t kSubpictureCodingByte = 0;
constexpr int kSubpictureCodingShift = 5;

// The program chain table's sector (32 bits).
constexpr std::uint64_t kVtsProgramChainTableSector = 204;
// VTS_PGCIT at `table`: the number of program chains (16 bits) at its start, then 8-byte
// search pointers from byte 8. A pointer's first byte has bit 7 set for a title's entry
// chain; its last four bytes are the chain's offset from the table's start.
constexpr std::uint64_t programChainCount(std::uint64_t table) { return table; }
constexpr std::uint64_t chainCategory(std::uint64_t table, std::uint64_t i) {
    return table + 8 + 8 * i;
}
constexpr std::uint8_t kEntryChainFlag = 0x80;
constexpr std::uint64_t chainOffsetPointer(std::uint64_t table, std::uint64_t i) {
    return table + 8 + 8 * i + 4;
}
// A program chain's playback time at its byte 4: hours, minutes, seconds, each two BCD
// digits, then the frame byte: the frame rate in bits 7-6 (1 for 25, 3 for 29.97 per second),
// two BCD digits of frames below. Cells' playback times and elapsed times are laid out alike.
constexpr std::uint64_t chainPlaybackTime(std::uint64_t chain) { return chain + 4; }
constexpr int kPlaybackRateShift = 6;
constexpr std::uint8_t kPlaybackRate30 = 3;
constexpr std::uint8_t kPlaybackFramesMask = 0x3F;
// Audio stream control entry k (1 … 8) of the chain: 2 bytes, bit 15 says the stream is
// available.
constexpr std::uint64_t chainAudioControl(std::uint64_t chain, int k) {
    return chain + 12 + 2 * (k - 1);
}
constexpr std::uint64_t kChainAudioControlEnd = 28;  // one past entry 8, from the chain's start
constexpr std::uint16_t kAudioAvailable = 0x8000;
// Subpicture stream control entry k (1 … 32): 4 bytes, bit 31 says the stream is available.
constexpr std::uint64_t chainSubpictureControl(std::uint64_t chain, int k) {
    return chain + 0x1C + 4 * (k - 1);
}
constexpr std::uint64_t kChainSubpictureControlEnd = 0x1C + 4 * 32;
constexpr std::uint32_t kSubpictureAvailable = 0x80000000u;
// Which VOB stream a chain plays for an available entry: the audio entry's bits 10-8 (the
// stream's number within its coding: 0x80 + n for AC-3, 0xC0 + n for MPEG, …), the subpicture
// entry's bits 28-24 for 4:3 video (0x20 + n).
constexpr int kAudioVobStreamShift = 8;
constexpr std::uint16_t kAudioVobStreamMask = 0x07;
constexpr int audioVobStream(std::uint32_t entry) {
    return static_cast<int>((entry >> kAudioVobStreamShift) & kAudioVobStreamMask);
}
constexpr int kSubpictureVobStreamShift = 24;
constexpr std::uint32_t kSubpictureVobStreamMask = 0x1F;
// On 16:9 video the subpicture entry's other fields name the streams: wide in bits 20-16,
// letterbox in bits 12-8, pan-scan in bits 4-0.
constexpr int kSubpictureWideShift = 16;
constexpr int kSubpictureLetterboxShift = 8;
constexpr int kSubpicturePanScanShift = 0;
// The audio coding modes of an attribute entry's byte 0 (bits 7-5).
constexpr int kAudioModeAc3 = 0;
constexpr int kAudioModeMpeg1 = 2;
constexpr int kAudioModeMpeg2 = 3;
constexpr int kAudioModeLpcm = 4;
constexpr int kAudioModeDts = 6;

// --- vts_NN_1.vob … vts_NN_9.vob (title VOBs): private stream 1's substream headers ---

// After the substream id: the number of frames (1 byte), the first access unit's pointer
// (2 bytes); for LPCM then the emphasis and frame number, the format byte and the dynamic
// range. The LPCM format byte: the quantisation in bits 7-6 (16, 20, 24 bits), the sample
// rate in bits 5-4 (48, 96 kHz), the number of channels less one in bits 2-0.
constexpr std::size_t kLpcmFormatByte = 4;
constexpr int kLpcmQuantisationShift = 6;
constexpr int kLpcmSampleRateShift = 4;
constexpr std::uint8_t kLpcmChannelsMask = 0x07;

// A subpicture unit: its size (16 bits), then the offset of its first display control
// sequence (16 bits). A sequence: its delay (16 bits), the offset of the next sequence (16
// bits; its own offset for the last), then commands up to the end command.
constexpr std::size_t kSpuSize = 0;
constexpr std::size_t kSpuFirstSequence = 2;
constexpr std::size_t kSequenceNext = 2;
constexpr std::size_t kSequenceCommands = 4;
constexpr std::uint8_t kForcedStartDisplay = 0x00;
constexpr std::uint8_t kStartDisplay = 0x01;
constexpr std::uint8_t kStopDisplay = 0x02;
constexpr std::uint8_t kSetColour = 0x03;
constexpr std::uint8_t kSetContrast = 0x04;
constexpr std::uint8_t kSetDisplayArea = 0x05;
constexpr std::uint8_t kSetPixelAddresses = 0x06;
constexpr std::uint8_t kChangeColourContrast = 0x07;
constexpr std::uint8_t kEndOfSequence = 0xFF;

// The multichannel audio attribute table VTS_MU_AST_ATRT: one 24-byte entry per audio stream.
constexpr std::uint64_t kVtsMultichannelEntrySize = 24;
constexpr std::uint64_t vtsMultichannelEntry(int k) { return 0x318 + 24 * (k - 1); }

// The menu program chains' table VTSM_PGCI_UT (sector, 32 bits): the number of language
// units (16 bits) at its start, then from byte 8 an 8-byte search pointer per unit whose
// last four bytes are the unit's offset from the table's start. A unit is laid out as
// VTS_PGCIT is (programChainCount, chainOffsetPointer).
constexpr std::uint64_t kVtsMenuChainTableSector = 0xD0;
constexpr std::uint64_t menuUnitCount(std::uint64_t table) { return table; }
constexpr std::uint64_t menuUnitOffsetPointer(std::uint64_t table, std::uint64_t i) {
    return table + 8 + 8 * i + 4;
}
// In a unit, a menu chain's category (chainCategory) has bit 7 set for a menu's entry chain
// and the menu in its low four bits: 2 the title menu (the Video Manager's), 3 the root menu.
constexpr std::uint8_t kMenuKind = 0x0F;
constexpr std::uint8_t kTitleMenu = 2;
constexpr std::uint8_t kRootMenu = 3;
// The VOBU address maps of the menu VOBs (VTSM_VOBU_ADMAP) and of the title VOBs
// (VTS_VOBU_ADMAP), sectors (32 bits): the map's last byte (32 bits), then from byte 4 one
// 32-bit sector per navigation pack, counted from the start of the VOBs (VTS_nn_0.VOB for the
// menus, VTS_nn_1.VOB and those following it for the titles).
constexpr std::uint64_t kVtsMenuVobuMapSector = 0xDC;
constexpr std::uint64_t kVtsTitleVobuMapSector = 0xE4;
constexpr std::uint64_t vobuMapLastByte(std::uint64_t map) { return map; }
constexpr std::uint64_t vobuMapEntry(std::uint64_t map, std::uint64_t i) { return map + 4 + 4 * i; }

// A program chain's command table: its offset from the chain's start (16 bits, 0 for none)
// at chain byte 0xE4; the table holds the numbers of pre-, post- and cell commands (16 bits
// each), then from its byte 8 the commands, 8 bytes each, pre-commands first.
constexpr std::uint64_t chainCommandTableOffset(std::uint64_t chain) { return chain + 0xE4; }
constexpr std::uint64_t commandCounts(std::uint64_t table, int kind) { return table + 2 * kind; }
constexpr std::uint64_t kCommandsStart = 8;
constexpr std::uint64_t kCommandSize = 8;

// --- navigation packs of the VOBs ---

// A pack begins with its 14-byte pack header, whose last byte's low three bits count the
// stuffing bytes after it. A navigation pack then holds the system header and two private
// stream 2 packets (start code 00 00 01 BF, 16-bit length, then a substream byte): PCI
// (substream 0) and DSI (substream 1).
constexpr std::uint64_t kPackHeaderSize = 14;
constexpr std::uint8_t kPackStuffingMask = 0x07;
constexpr std::uint8_t kPackStartCode = 0xBA;
constexpr std::uint8_t kSystemHeaderCode = 0xBB;
constexpr std::uint8_t kPrivateStream2Code = 0xBF;
constexpr std::uint64_t kPesHeaderSize = 6;  // start code and length
constexpr std::uint8_t kPciSubstream = 0x00;
constexpr std::uint8_t kDsiSubstream = 0x01;
// DSI's bytes after its substream byte.
constexpr std::uint64_t kDsiSize = 0x3F9;
// Within PCI (counted from the byte after the substream byte): the highlight information at
// 0x60, its status in the low two bits of its first 16 bits (0: no buttons); the number of
// button groups in bits 5-4 of its byte 14 and of buttons in its byte 17; the 36 button
// entries, 18 bytes each, from PCI byte 0x8E, each with its command at byte 10.
constexpr std::uint64_t kPciHighlightStatus = 0x60;
constexpr std::uint16_t kHighlightStatusMask = 0x03;
constexpr std::uint64_t kPciButtonGroups = 0x60 + 14;
constexpr int kButtonGroupsShift = 4;
constexpr std::uint8_t kButtonGroupsMask = 0x03;
constexpr std::uint64_t kPciButtonCount = 0x60 + 17;
constexpr std::uint64_t kPciButtons = 0x8E;
constexpr int kButtonEntries = 36;
constexpr std::uint64_t kButtonEntrySize = 18;
constexpr std::uint64_t kButtonCommand = 10;

// --- UDF volume structures of an image (little-endian) ---

// The anchor volume descriptor pointer's sector; every descriptor starts with its 16-bit tag.
constexpr std::uint64_t kUdfAnchorSector = 256;
constexpr std::uint16_t kUdfAnchorTag = 2;
constexpr std::uint16_t kUdfPartitionTag = 5;
constexpr std::uint16_t kUdfTerminatingTag = 8;
// In the anchor: the main volume descriptor sequence's length in bytes and first sector.
constexpr std::uint64_t kUdfMainSequenceLength = 16;
constexpr std::uint64_t kUdfMainSequenceSector = 20;
// In a partition descriptor: the partition's first sector and its length in sectors.
constexpr std::uint64_t kUdfPartitionStart = 188;
constexpr std::uint64_t kUdfPartitionLength = 192;

}  // namespace ifo
