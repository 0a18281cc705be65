#pragma once

// Every file name and byte position of the DVD-Video information files that the program
// touches. The scan and the write name these; they compute no raw positions of their own.

#include <cstdint>
#include <string>

namespace ifo {

constexpr std::uint64_t kSectorSize = 2048;
constexpr int kMaxTitleSets = 20;
constexpr int kAudioStreams = 8;
constexpr int kAudioEntrySize = 8;

inline const std::string kVmgIfo = "video_ts.ifo";
inline const std::string kVmgBup = "video_ts.bup";

// "vts_01_0.ifo" … "vts_20_0.ifo".
std::string titleSetIfoName(int n);
// The first nine characters (everything up to and including the point) followed by "bup".
std::string backupName(const std::string& ifoName);
// The decimal number formed by the fifth and sixth characters ("vts_07_0.ifo" gives 7).
int titleSetNumber(const std::string& ifoName);

// --- video_ts.ifo / video_ts.bup (VMGI) ---

// Low byte of the number of title sets (T).
constexpr std::uint64_t kVmgTitleSetCount = 63;
// Low byte of the start sector of VMG_VTS_ATRT (S).
constexpr std::uint64_t kVmgAttributeTableSector = 211;

// First of the four bytes of title set n's search pointer (O), most significant first.
constexpr std::uint64_t attributeSearchPointer(std::uint64_t s, int n) {
    return s * kSectorSize + 4 * static_cast<std::uint64_t>(n) + 4;
}
// Within the attribute record starting at R:
constexpr std::uint64_t recordAudioCount(std::uint64_t r) { return r + 267; }
constexpr std::uint64_t recordAudioEntry(std::uint64_t r, int k) { return r + 268 + 8 * (k - 1); }
constexpr std::uint64_t recordLanguage(std::uint64_t r, int k) { return r + 270 + 8 * (k - 1); }

// --- vts_NN_0.ifo / vts_NN_0.bup (VTSI) ---

// Low byte of the number of audio streams (A).
constexpr std::uint64_t kVtsAudioCount = 515;
constexpr std::uint64_t vtsAudioEntry(int k) { return 516 + 8 * (k - 1); }
constexpr std::uint64_t vtsLanguage(int k) { return 518 + 8 * (k - 1); }
// One past the last byte of the audio attribute table.
constexpr std::uint64_t kVtsAudioTableEnd = 580;

// The program chain table as the format points to it: its sector (32 bits) at 204; at its
// start the number of program chains (16 bits), then 8-byte search pointers from byte 8,
// each ending in the chain's offset from the table's start (32 bits).
constexpr std::uint64_t kVtsProgramChainTableSector = 204;
constexpr std::uint64_t chainOffsetPointer(std::uint64_t table, std::uint64_t i) {
    return table + 8 + 8 * i + 4;
}
// Audio stream control entry k (1 … 8) of the program chain at `chain`: 2 bytes, bit 15 says
// the stream is available.
constexpr std::uint64_t chainAudioControl(std::uint64_t chain, int k) {
    return chain + 12 + 2 * (k - 1);
}
constexpr std::uint64_t kChainAudioControlEnd = 28;  // one past entry 8, from the chain's start

// For the scan, the program chain table is assumed at sector 2, its first program chain right after
// the search pointers.
constexpr std::uint64_t kVtsProgramChainCount = 4097;  // P, low byte
constexpr std::uint64_t vtsPlaybackHours(std::uint64_t p) { return 4108 + 8 * p; }
constexpr std::uint64_t vtsPlaybackMinutes(std::uint64_t p) { return 4109 + 8 * p; }

// Bits 3-2 of an audio entry's first byte: 01 says the language code is meaningful.
constexpr std::uint8_t kLanguageTypeMask = 0x0C;
constexpr std::uint8_t kLanguageTypeCode = 0x04;

}  // namespace ifo
