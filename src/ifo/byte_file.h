#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ifo/disc_source.h"

namespace ifo {

using Bytes = std::vector<std::uint8_t>;

// An existing regular file, or an information file's extent inside an image, opened for
// reading only (a disc on read-only media is read like any other) and addressed by byte
// positions from its start. Every operation is checked at once and throws IoError naming the
// file. Writes go through the transaction's storage, never through this.
class ByteFile {
  public:
    // The write never goes through a symbolic link; the scan may.
    enum class Links { kFollow, kRefuse };

    // Opens the entry of `source` for `name`, never creating it. Only regular files: a
    // directory, FIFO or device under a disc file's name is refused without blocking.
    static ByteFile open(const DiscSource& source, const std::string& name,
                         Links links = Links::kFollow);

    ByteFile(ByteFile&& other) noexcept;
    ByteFile& operator=(ByteFile&& other) noexcept;
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;
    ~ByteFile();

    // The whole file, in one read.
    Bytes readAll();
    Bytes read(std::uint64_t position, std::size_t count);
    std::uint64_t size() const { return size_; }
    void close();

    // The file as messages name it.
    const std::string& path() const { return path_; }

    // Positions are 32-bit signed on the disc tools' side; anything from here on fails.
    static constexpr std::uint64_t kPositionLimit = 2147483648ULL;

  private:
    ByteFile(int fd, std::string path, std::uint64_t offset, std::uint64_t size)
        : fd_(fd), path_(std::move(path)), offset_(offset), size_(size) {}

    int fd_ = -1;
    std::string path_;
    std::uint64_t offset_ = 0;
    std::uint64_t size_ = 0;
};

}  // namespace ifo
