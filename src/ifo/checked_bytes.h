#pragma once

#include <cstdint>
#include <string>

#include "ifo/bytes.h"

namespace ifo {

inline const std::string kPointsOutside =
    "Таблица или указатель информационного файла лежит за его пределами";

// A file's bytes as read, with every read checked to lie inside them: a pointer that leads
// outside its file is refused with a message naming the file, never followed.
class CheckedBytes {
  public:
    CheckedBytes(const Bytes& bytes, std::string file) : bytes_(bytes), file_(std::move(file)) {}

    std::uint8_t u8(std::uint64_t position) const { return number(position, 1); }
    std::uint16_t u16(std::uint64_t position) const {
        return static_cast<std::uint16_t>(number(position, 2));
    }
    std::uint32_t u32(std::uint64_t position) const {
        return static_cast<std::uint32_t>(number(position, 4));
    }
    // Throws unless `count` bytes from `position` lie inside the file.
    void checkInside(std::uint64_t position, std::uint64_t count) const;

    const Bytes& bytes() const { return bytes_; }
    const std::string& file() const { return file_; }

  private:
    // A big-endian number of `count` bytes.
    std::uint64_t number(std::uint64_t position, int count) const;

    const Bytes& bytes_;
    std::string file_;
};

}  // namespace ifo
