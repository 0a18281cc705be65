/*
 * Turns fuzzer input into a disc's file set and back: decode reads a header byte, then per file a
 * length and runs of byte values laid over a fixed background pattern, and returns the input left
 * over. encode writes a fixture disc in the same form. Workspace mirrors a file set into a folder
 * for the editor, rewriting only changed files between fills, and holds rereads the folder after
 * the editor has run.
 */
#include "fuzz_disc.h"

#include <unistd.h>

#include <array>
#include <filesystem>

#include "catalog/conversions.h"
#include "ifo/io_error.h"

namespace fuzzing {

namespace {

namespace fs = std::filesystem;

// Index 0 gives video_ts, others vts_ with two digits, so 7 gives vts_07_0 and 12 vts_12_0, then
// the extension, upper-cased on request.
std::string fileName(int n, bool backup, bool upper) {
    std::string name = n == 0 ? "video_ts" : (n < 10 ? "vts_0" : "vts_") + std::to_string(n) + "_0";
    name += backup ? ".bup" : ".ifo";
    if (upper) {
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

}  // namespace

namespace {

// u8 and u16 read without checking the size, so callers test has() first; u16 is little-endian.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    bool has(std::size_t count) const { return at + count <= size; }
    std::size_t u8() { return data[at++]; }
    std::size_t u16() {
        const std::size_t value = data[at] | data[at + 1] << 8;
        at += 2;
        return value;
    }
};

// Larger files add nothing that a file ending early or a position beyond the end does not.
constexpr std::size_t kMaxFileSize = 0x3FFF;

const fixtures::Bytes& background() {
    // Built once over the largest file size; each decoded file takes a prefix of it.
    static const fixtures::Bytes bytes = [] {
        fixtures::Bytes b(kMaxFileSize);
        for (std::size_t i = 0; i < b.size(); ++i) b[i] = fixtures::backgroundByte(i);
        return b;
    }();
    return bytes;
}

// Reads one file; false when the input ended before its header.
bool readFile(Reader& in, fixtures::Bytes& file) {
    if (!in.has(4)) return false;
    // The mask caps the length at kMaxFileSize, so the background prefix always fits.
    const std::size_t length = in.u16() & kMaxFileSize;
    file.assign(background().begin(), background().begin() + static_cast<long>(length));
    const std::size_t runs = in.u16();
    // Runs stop once fewer than four input bytes remain; bytes of a run past the file's end are
    // dropped.
    for (std::size_t r = 0; r < runs && in.has(4); ++r) {
        const std::size_t offset = in.u16(), length = in.u8(), value = in.u8();
        for (std::size_t i = offset; i < offset + length && i < file.size(); ++i) {
            file[i] = static_cast<std::uint8_t>(value);
        }
    }
    return true;
}

void writeFile(fixtures::Bytes& out, const fixtures::Bytes& file) {
    const auto put16 = [&out](std::size_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    const std::size_t length = std::min(file.size(), kMaxFileSize);
    std::vector<std::array<std::size_t, 3>> runs;
    // Bytes equal to the background are skipped; any other stretch of one value becomes a run of
    // at most 255 bytes, its count being one byte.
    for (std::size_t i = 0; i < length;) {
        if (file[i] == fixtures::backgroundByte(i)) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < length && end - i < 255 && file[end] == file[i]) ++end;
        runs.push_back({i, end - i, file[i]});
        i = end;
    }
    put16(length);
    put16(runs.size());
    for (const auto& [offset, count, value] : runs) {
        put16(offset);
        out.push_back(static_cast<std::uint8_t>(count));
        out.push_back(static_cast<std::uint8_t>(value));
    }
}

}  // namespace

DecodedDisc decode(const std::uint8_t* data, std::size_t size) {
    DecodedDisc disc;
    if (size == 0) return disc;
    // The low five bits give the title set count, reduced below 21; 0x20 asks for upper-case
    // names, and 0x40 for separate backups, otherwise each backup copies its ifo.
    const int titleSets = (data[0] & 0x1F) % 21;
    const bool upper = data[0] & 0x20;
    const bool ownBackups = data[0] & 0x40;
    Reader in{data, size, 1};
    for (int n = 0; n <= titleSets; ++n) {
        fixtures::Bytes ifo;
        if (!readFile(in, ifo)) break;
        fixtures::Bytes backup = ifo;
        if (ownBackups && !readFile(in, backup)) backup = ifo;
        disc.files[fileName(n, false, upper)] = std::move(ifo);
        disc.files[fileName(n, true, upper)] = std::move(backup);
    }
    disc.rest = data + in.at;
    disc.restSize = size - in.at;
    return disc;
}

fixtures::Bytes encode(const fixtures::Disc& disc, const fixtures::Bytes& rest) {
    fixtures::Bytes out{
        static_cast<std::uint8_t>(disc.titleSets.size() | (disc.upperCase ? 0x20 : 0))};
    writeFile(out, fixtures::vmgImage(disc));
    for (const fixtures::TitleSet& ts : disc.titleSets) writeFile(out, fixtures::vtsImage(ts));
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

void scan(editing::Editor& editor, const std::string& folder) {
    try {
        editor.scan([&] { return std::optional<std::string>(folder); });
    } catch (const ifo::Error&) {
    }
}

Workspace::Workspace() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    path_ = (base / ("trovik-fuzz-" + std::to_string(::getpid()))).string();
    fs::create_directories(path_);
}

void Workspace::fill(const Files& files) {
    // With nothing held, the folder's contents are unknown, so every entry is removed; afterwards
    // only vanished or changed files are touched.
    if (held_.empty()) {
        for (const auto& entry : fs::directory_iterator(path_)) fs::remove(entry.path());
    }
    for (const auto& [name, bytes] : held_) {
        if (!files.count(name)) fs::remove(path_ + "/" + name);
    }
    for (const auto& [name, bytes] : files) {
        const auto held = held_.find(name);
        if (held == held_.end() || held->second != bytes)
            fixtures::writeFile(path_ + "/" + name, bytes);
    }
    held_ = files;
}

Files Workspace::read() const {
    Files files;
    for (const auto& entry : fs::directory_iterator(path_)) {
        files[entry.path().filename().string()] = fixtures::readFile(entry.path().string());
    }
    return files;
}

bool Workspace::holds(const Files& files) {
    // Rereading resyncs held_ with what the editor wrote, so the next fill rewrites exactly the
    // differing files.
    held_ = read();
    return held_ == files;
}

}  // namespace fuzzing
