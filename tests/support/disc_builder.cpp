/*
 * Lays out the information files of a Disc in memory and writes them to a folder. vtsImage builds
 * one title set file over a background of nonzero bytes: stream counts and attribute entries go at
 * fixed offsets, and the program chain table goes at pgcitSector. vmgImage builds the manager
 * file, whose table of attribute records copies each title set's vtsImage bytes from offset 256
 * on. writeDisc writes every image twice, as the file and its backup, under names cased by
 * Disc::upperCase. The read and write helpers throw std::runtime_error when a file cannot be
 * opened, read or written.
 */
#include "support/disc_builder.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fixtures {

namespace {

constexpr std::size_t kSector = 2048;
constexpr std::size_t kPgcSize = 236;

// Every byte starts as backgroundByte of its own position, so any byte no structure claims is
// nonzero and differs from its neighbours.
Bytes filled(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = backgroundByte(i);
    return bytes;
}

// Big-endian, as the files store numbers; at() throws std::out_of_range rather than writing past
// the buffer.
void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    b.at(at) = static_cast<std::uint8_t>(v >> 8);
    b.at(at + 1) = static_cast<std::uint8_t>(v);
}

// High half first, so put32(b, 0, 0x01020304) leaves 01 02 03 04.
void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

void putText(Bytes& b, std::size_t at, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) b.at(at + i) = static_cast<std::uint8_t>(text[i]);
}

// Names are built in lower case and only capitalised here, so "vts_01_0.ifo" becomes
// "VTS_01_0.IFO" when the disc asks for capitals.
std::string cased(const Disc& disc, std::string name) {
    return disc.upperCase ? upperCase(name) : name;
}

}  // namespace

// (position * 31 + 7) % 255 lies in 0 … 254 and the + 1 lifts it to 1 … 255, even when the product
// wraps. Position 0 gives 8 and position 1 gives 39.
std::uint8_t backgroundByte(std::size_t position) {
    return static_cast<std::uint8_t>((position * 31 + 7) % 255 + 1);
}

Disc discWith(std::vector<TitleSet> titleSets) {
    Disc disc;
    disc.titleSets = std::move(titleSets);
    return disc;
}

// Only a code of exactly two characters is stored; any other length leaves both code bytes zero.
// The other bytes carry k in their low bits, so k = 3 gives {first, 0x43, c0, c1, 0x13, 0x00,
// 0x23, 0x33}.
std::array<std::uint8_t, 8> audioEntry(const Stream& stream, int k) {
    const auto code = [&](std::size_t i) {
        return stream.code.size() == 2 ? static_cast<std::uint8_t>(stream.code[i])
                                       : std::uint8_t{0};
    };
    const auto n = static_cast<std::uint8_t>(k);
    return {stream.first,
            static_cast<std::uint8_t>(0x40 | n),
            code(0),
            code(1),
            static_cast<std::uint8_t>(0x10 | n),
            0x00,
            static_cast<std::uint8_t>(0x20 | n),
            static_cast<std::uint8_t>(0x30 | n)};
}

// Only the low four bits of k enter the marker bytes, so k = 2 gives {…, 0x52, c0, c1, 0x62,
// 0x01}.
std::array<std::uint8_t, 6> subpictureEntry(const Stream& stream, int k) {
    const auto code = [&](std::size_t i) {
        return stream.code.size() == 2 ? static_cast<std::uint8_t>(stream.code[i])
                                       : std::uint8_t{0};
    };
    const auto n = static_cast<std::uint8_t>(k);
    // The audio default, language type 01 in bits 3-2, is type 01 in bits 1-0 here.
    return {static_cast<std::uint8_t>(stream.first == 0x04 ? 0x01 : stream.first),
            static_cast<std::uint8_t>(0x50 | (n & 0x0F)),
            code(0),
            code(1),
            static_cast<std::uint8_t>(0x60 | (n & 0x0F)),
            0x01};
}

namespace {

// Explicit chains take precedence, and programChains is ignored when they are set. Otherwise the
// first chain takes the title set's hours and minutes and is the only entry chain.
std::vector<Chain> chainsOf(const TitleSet& ts) {
    if (!ts.chains.empty()) return ts.chains;
    std::vector<Chain> chains;
    for (int i = 0; i < ts.programChains; ++i) {
        // Every chain after the first plays 0:01, so only the first one decides.
        chains.push_back(i == 0 ? Chain{ts.hours, ts.minutes, 0x00, true}
                                : Chain{0x00, 0x01, 0x00, false});
    }
    return chains;
}

}  // namespace

// These are the same offsets vtsImage writes into the pointer table. With pgcitSector 2 and three
// chains, the first lies at 4096 + 8 + 24 = 4128, and the next ones at 4364 and 4600.
std::vector<std::uint64_t> chainPositions(const TitleSet& ts) {
    const std::size_t chains = chainsOf(ts).size();
    std::vector<std::uint64_t> positions;
    for (std::size_t i = 0; i < chains; ++i) {
        positions.push_back(ts.pgcitSector * kSector + 8 + 8 * chains + kPgcSize * i);
    }
    return positions;
}

Bytes vtsImage(const TitleSet& ts) {
    const std::vector<Chain> chainList = chainsOf(ts);
    const std::size_t table = ts.pgcitSector * kSector;
    const std::size_t chains = chainList.size();
    const std::size_t tableSize = 8 + 8 * chains + kPgcSize * chains;
    // The file ends on a whole sector after the table. Three chains make a table of 8 + 24 + 708 =
    // 740 bytes, which rounds up to one sector, so the file is 4096 + 2048 = 6144 bytes.
    Bytes b = filled(table + (tableSize + kSector - 1) / kSector * kSector);

    putText(b, 0, ts.identifier);
    put32(b, 204, ts.pgcitSector);
    // No menus and no VOBU address maps: a disc built here has no VOBs.
    for (const std::size_t pointer : {0xD0, 0xDC, 0xE4}) put32(b, pointer, 0);
    // A test may declare a count that differs from the entries laid out, to feed a reader
    // inconsistent input.
    const std::size_t declared = ts.declaredStreams.value_or(ts.streams.size());
    put16(b, 514, static_cast<std::uint32_t>(declared));
    // All eight audio slots are written: slots beyond the streams are zeroed, not left as
    // background.
    for (int k = 1; k <= 8; ++k) {
        const std::size_t at = 516 + 8 * (k - 1);
        std::array<std::uint8_t, 8> entry{};
        if (static_cast<std::size_t>(k) <= ts.streams.size())
            entry = audioEntry(ts.streams[k - 1], k);
        std::copy(entry.begin(), entry.end(), b.begin() + static_cast<long>(at));
    }
    // Without subtitles the area keeps the builder's background but for a zero count.
    put16(b, 0x254, static_cast<std::uint32_t>(ts.subtitles.size()));
    for (std::size_t k = 1; k <= ts.subtitles.size(); ++k) {
        const auto entry = subpictureEntry(ts.subtitles[k - 1], static_cast<int>(k));
        std::copy(entry.begin(), entry.end(), b.begin() + static_cast<long>(0x256 + 6 * (k - 1)));
    }

    // Table header: the chain count, a zero, and the offset of the table's last byte (tableSize -
    // 1).
    put16(b, table, static_cast<std::uint32_t>(chains));
    put16(b, table + 2, 0);
    put32(b, table + 4, static_cast<std::uint32_t>(tableSize - 1));
    for (std::size_t i = 0; i < chains; ++i) {
        const std::size_t pointer = table + 8 + 8 * i;
        // The top bit of the pointer's first byte marks the entry chain, as chainsOf decided.
        put32(b, pointer, chainList[i].entry ? 0x81000000u : 0x01000000u);
        const std::size_t offset = 8 + 8 * chains + kPgcSize * i;
        put32(b, pointer + 4, static_cast<std::uint32_t>(offset));
        const std::size_t pgc = table + offset;
        // The chain is cleared first, so every byte not set below reads zero rather than
        // background.
        std::fill(b.begin() + static_cast<long>(pgc), b.begin() + static_cast<long>(pgc + kPgcSize),
                  0);
        b[pgc + 4] = chainList[i].hours;
        b[pgc + 5] = chainList[i].minutes;
        b[pgc + 6] = chainList[i].seconds;
        b[pgc + 7] = 0xC0;
        // Each stream present gets a control word with its index in the high byte and the top bit
        // set; slots past the stream count keep the zero from the fill.
        for (std::size_t s = 0; s < 8; ++s) {
            if (s < ts.streams.size())
                put16(b, pgc + 12 + 2 * s, 0x8000u | static_cast<std::uint32_t>(s << 8));
        }
        for (std::size_t s = 0; s < ts.subtitles.size(); ++s) {
            put32(b, pgc + 0x1C + 4 * s, 0x80000000u | static_cast<std::uint32_t>(s << 16));
        }
    }
    return b;
}

std::uint64_t attributeRecord(const Disc& disc, int n) {
    const std::size_t count = disc.titleSets.size();
    // Records follow the header and one 4-byte pointer per title set. With sector 1, one title set
    // and size 780, record 1 starts at 2048 + 8 + 4 = 2060.
    return disc.attributeSector * kSector + 8 + 4 * count +
           disc.recordSize * static_cast<std::size_t>(n - 1);
}

Bytes vmgImage(const Disc& disc) {
    const std::size_t count = disc.titleSets.size();
    const std::size_t table = disc.attributeSector * kSector;
    const std::size_t tableSize = 8 + 4 * count + disc.recordSize * count;
    Bytes b = filled(table + (tableSize + kSector - 1) / kSector * kSector);

    putText(b, 0, disc.identifier);
    put16(b, 62, disc.declaredTitleSets.value_or(static_cast<std::uint8_t>(count)));
    put32(b, 208, disc.attributeSector);
    // No first-play chain, no menus and no menu VOB.
    for (const std::size_t pointer : {0x84, 0xC8, 0xDC}) put32(b, pointer, 0);

    put16(b, table, static_cast<std::uint32_t>(count));
    put32(b, table + 4, static_cast<std::uint32_t>(tableSize - 1));
    for (std::size_t n = 1; n <= count; ++n) {
        const std::size_t record = attributeRecord(disc, static_cast<int>(n));
        // The pointer is relative to the table start, and the record's first word holds its own
        // last byte offset.
        put32(b, table + 4 + 4 * n, static_cast<std::uint32_t>(record - table));
        put32(b, record, static_cast<std::uint32_t>(disc.recordSize - 1));
        const Bytes vts = vtsImage(disc.titleSets[n - 1]);
        // The record's 780 - 8 = 772 bytes are the title set file's bytes from 256 on, so the
        // manager's copy matches that file exactly.
        std::copy(vts.begin() + 256, vts.begin() + 256 + static_cast<long>(disc.recordSize - 8),
                  b.begin() + static_cast<long>(record + 8));
    }
    return b;
}

std::string vmgName(const Disc& disc, bool backup) {
    return cased(disc, backup ? "video_ts.bup" : "video_ts.ifo");
}

std::string vtsName(const Disc& disc, int n, bool backup) {
    char name[16];
    // The buffer fits "vts_NN_0.ifo" and its terminator; n = 1 with backup gives "vts_01_0.bup".
    std::snprintf(name, sizeof name, "vts_%02d_0.%s", n, backup ? "bup" : "ifo");
    return cased(disc, name);
}

// The manager file and its backup come first, then each title set's pair, with title sets numbered
// from 1.
void writeDisc(const Disc& disc, const std::string& folder) {
    const Bytes vmg = vmgImage(disc);
    writeFile(folder + "/" + vmgName(disc, false), vmg);
    writeFile(folder + "/" + vmgName(disc, true), vmg);
    for (std::size_t n = 1; n <= disc.titleSets.size(); ++n) {
        const Bytes vts = vtsImage(disc.titleSets[n - 1]);
        writeFile(folder + "/" + vtsName(disc, static_cast<int>(n), false), vts);
        writeFile(folder + "/" + vtsName(disc, static_cast<int>(n), true), vts);
    }
}

std::string upperCase(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

Bytes readFile(const std::string& path) {
    // Opening at the end makes tellg the file size, which sizes the buffer before the read from
    // position 0.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path);
    Bytes bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path);
    return bytes;
}

FolderFiles readFolder(const std::string& folder) {
    FolderFiles files;
    // Only the folder's own entries are read, keyed by bare file name.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files[entry.path().filename().string()] = readFile(entry.path().string());
    }
    return files;
}

void writeFile(const std::string& path, const Bytes& bytes) {
    // Truncating makes a shorter image replace a longer one completely; a failed open also sets
    // the stream's fail state, so the check below covers it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes titleSetOneFiles(const std::string& folder) {
    Bytes all;
    // The names are fixed in capitals and in this order, whatever the disc's upperCase says.
    for (const char* name : {"VTS_01_0.IFO", "VTS_01_0.BUP", "VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
        const Bytes bytes = readFile(folder + "/" + name);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    return all;
}

}  // namespace fixtures
