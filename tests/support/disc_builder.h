#pragma once

// Lays out the bytes of small DVD-Video information files, so tests build their discs in code.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

using Bytes = std::vector<std::uint8_t>;

struct Stream {
    std::string code;           // two letters, or empty for 0/0
    std::uint8_t first = 0x04;  // coding mode and language type (01: code given)
};

// A program chain: its playback time (BCD, as stored) and whether it is a title's entry.
struct Chain {
    std::uint8_t hours = 0;
    std::uint8_t minutes = 0;
    std::uint8_t seconds = 0;
    bool entry = true;
};

struct TitleSet {
    std::uint8_t hours = 0;  // BCD, as stored
    std::uint8_t minutes = 0;
    std::vector<Stream> streams;
    std::optional<std::uint16_t> declaredStreams;  // the number of streams when unset
    // Without `chains`: the first chain plays hours:minutes and is the one entry chain, the
    // others (up to `programChains`) play 0:01 and are no title's entry.
    int programChains = 1;
    std::vector<Chain> chains;
    std::uint32_t pgcitSector = 2;  // where the program chain table lies
    std::vector<Stream> subtitles;
    std::string identifier = "DVDVIDEO-VTS";
};

struct Disc {
    std::vector<TitleSet> titleSets;
    std::optional<std::uint16_t> declaredTitleSets;  // the number of title sets when unset
    std::uint32_t attributeSector = 1;               // where VMG_VTS_ATRT lies
    // Each title set's attribute record: 8 header bytes and VTSI_MAT from byte 256 on.
    std::size_t recordSize = 780;
    bool upperCase = false;
    std::string identifier = "DVDVIDEO-VMG";
};

Disc discWith(std::vector<TitleSet> titleSets);

// The builder's background: the byte at `position` of a file wherever no structure lies.
// Never zero, so that a stray zero write shows.
std::uint8_t backgroundByte(std::size_t position);

// The audio attribute entry of stream k (1 … 8) as the builder lays it out: every byte but the
// code is distinct, so a stray write shows.
std::array<std::uint8_t, 8> audioEntry(const Stream& stream, int k);
// The subpicture attribute entry of stream k (1 … 32), likewise.
std::array<std::uint8_t, 6> subpictureEntry(const Stream& stream, int k);

// Where the program chains of vtsImage(titleSet) begin, in the table's order.
std::vector<std::uint64_t> chainPositions(const TitleSet& titleSet);

Bytes vtsImage(const TitleSet& titleSet);
Bytes vmgImage(const Disc& disc);
// Where title set n's attribute record begins in vmgImage(disc).
std::uint64_t attributeRecord(const Disc& disc, int n);

std::string vmgName(const Disc& disc, bool backup);
std::string vtsName(const Disc& disc, int n, bool backup);

// Writes the information files and their backups (identical bytes) into `folder`.
void writeDisc(const Disc& disc, const std::string& folder);

// A name as discs spell it: in capitals.
std::string upperCase(std::string name);

Bytes readFile(const std::string& path);
// Every file of a folder by name (a link reads as its target), so a stray write anywhere shows.
using FolderFiles = std::map<std::string, Bytes>;
FolderFiles readFolder(const std::string& folder);
void writeFile(const std::string& path, const Bytes& bytes);

// The four files a write to title set 1 of a disc spelt in capitals changes (VTS_01_0.IFO,
// VTS_01_0.BUP, VIDEO_TS.IFO, VIDEO_TS.BUP) read from `folder` and joined, so that one
// comparison sees a stray byte in any of them.
Bytes titleSetOneFiles(const std::string& folder);

}  // namespace fixtures
