/*
 * Builds WAV and PNG files in memory and writes them whole. The WAV writer emits a 44-byte PCM
 * header and then the samples in little-endian order. The PNG writer emits the signature and then
 * IHDR, IDAT and IEND chunks, each with a big-endian length and a CRC-32 from zlib. writeWhole
 * writes to a ".part" name and renames it over the target only after the write and close both
 * succeed.
 */
#include "media/sample_files.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "ifo/error.h"
#include "media/audio_decoder.h"

namespace media {

namespace {

// Little-endian: the lowest byte comes first, and the count gives 2 or 4 bytes.
void little(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void tag(std::vector<std::uint8_t>& out, const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(text[i]));
}

// Four bytes, big-endian, as PNG stores its integers.
void big(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The length counts only the data. The CRC covers the type and the data, which is why start is
// taken before the tag.
void chunk(std::vector<std::uint8_t>& out, const char* type,
           const std::vector<std::uint8_t>& data) {
    big(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    tag(out, type);
    out.insert(out.end(), data.begin(), data.end());
    big(out, static_cast<std::uint32_t>(
                 crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

}  // namespace

std::vector<std::uint8_t> wavBytes(const std::vector<std::int16_t>& samples) {
    // Two bytes per 16-bit sample.
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data);
    tag(out, "RIFF");
    // The RIFF size is the file size minus its first 8 bytes: 44 + data − 8.
    little(out, 36 + data, 4);
    tag(out, "WAVE");
    tag(out, "fmt ");
    little(out, 16, 4);
    little(out, 1, 2);  // PCM
    little(out, kChannels, 2);
    little(out, kSampleRate, 4);
    // The byte rate is 48000 × 2 × 2 = 192000 and the block is 4 bytes per frame.
    little(out, kSampleRate * kChannels * 2, 4);
    little(out, kChannels * 2, 2);
    little(out, 16, 2);
    tag(out, "data");
    little(out, data, 4);
    // The cast keeps the two's-complement bits, so −1 is written as FF FF.
    for (const std::int16_t sample : samples) little(out, static_cast<std::uint16_t>(sample), 2);
    return out;
}

std::vector<std::uint8_t> pngBytes(const RgbaPicture& picture) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> header;
    big(header, static_cast<std::uint32_t>(picture.width));
    big(header, static_cast<std::uint32_t>(picture.height));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(out, "IHDR", header);
    // Each row after a filter byte of 0 (none).
    const std::size_t row = std::size_t(picture.width) * 4;
    std::vector<std::uint8_t> raw;
    raw.reserve((row + 1) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        const std::uint8_t* from = picture.pixels.data() + y * row;
        raw.insert(raw.end(), from, from + row);
    }
    // compressBound gives zlib's worst case; the buffer is cut to the real size afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
        Z_OK) {
        throw ifo::Error("Картинка не сжимается");
    }
    packed.resize(packedSize);
    chunk(out, "IDAT", packed);
    // IEND has no data, only its length, type and CRC.
    chunk(out, "IEND", {});
    return out;
}

void writeWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // The temporary file sits beside the target, so the rename stays within one directory.
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) throw ifo::Error(std::string("Файл не создаётся: ") + std::strerror(errno), path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes are only written on close, so its result is checked as well.
    const bool closed = std::fclose(file) == 0;
    std::error_code renamed;
    // The rename is only tried after a full write and a clean close.
    if (written && closed) std::filesystem::rename(temporary, path, renamed);
    if (!written || !closed || renamed) {
        // Any failure removes the temporary file and leaves the file at path as it was.
        std::remove(temporary.c_str());
        throw ifo::Error("Файл не записывается", path);
    }
}

}  // namespace media
