#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ifo {

// An existing regular file opened for reading and writing, addressed by absolute byte
// positions. Every operation is checked at once and throws IoError on failure.
class ByteFile {
  public:
    // Opens `name` in `folder`, never creating it. The exact spelling is tried first, then a
    // name in the folder that differs only in the case of ASCII letters (discs carry
    // "VIDEO_TS.IFO" where the program says "video_ts.ifo").
    static ByteFile open(const std::string& folder, const std::string& name);

    ByteFile(ByteFile&& other) noexcept;
    ByteFile& operator=(ByteFile&& other) noexcept;
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    ~ByteFile();

    std::uint8_t readByte(std::uint64_t position);
    void write(std::uint64_t position, const std::uint8_t* bytes, std::size_t count);
    std::uint64_t size() const;
    // Makes the written bytes durable (fsync).
    void flush();
    void close();

    const std::string& path() const { return path_; }

    // Positions are 32-bit signed on the disc tools' side; anything from here on fails.
    static constexpr std::uint64_t kPositionLimit = 2147483648ULL;

  private:
    ByteFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    int fd_ = -1;
    std::string path_;
};

// The path of `name` in `folder` as ByteFile::open resolves it, without opening it.
// Throws IoError(kFileNotFound) when no such entry exists.
std::string resolveInFolder(const std::string& folder, const std::string& name);

// Checks that `folder` can serve as the current folder; throws the system's IoError if not.
void checkFolder(const std::string& folder);

}  // namespace ifo
