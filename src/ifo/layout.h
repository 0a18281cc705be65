#pragma once

// Every file name and byte position of the DVD-Video information files that the program
// touches. The scan and the write name these; they compute no raw positions of their own.
// Multi-byte numbers are big-endian; a sector is 2048 bytes.

#include <cstdint>
#include <string>

namespace ifo {

constexpr std::uint64_t kSectorSize = 2048;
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
// digits, then frames.
constexpr std::uint64_t chainPlaybackTime(std::uint64_t chain) { return chain + 4; }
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
