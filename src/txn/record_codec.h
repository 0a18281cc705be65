#pragma once

#include <cstdint>
#include <string>

#include "ifo/bytes.h"
#include "ifo/file_identity.h"

namespace txn {

// FNV-1a, 64 bits: a checksum against torn or damaged records, not against an adversary.
std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t count);

// The binary form of the program's own records (the journal, undo records): fixed-width
// big-endian numbers, length-prefixed strings and byte blocks, a checksum at the end.
class RecordWriter {
  public:
    explicit RecordWriter(const std::string& magic);
    void u8(std::uint8_t value) { bytes_.push_back(value); }
    void u32(std::uint32_t value) { number(value, 4); }
    void u64(std::uint64_t value) { number(value, 8); }
    void text(const std::string& value);
    void block(const ifo::Bytes& value);
    // Which file: device, inode, offset in its container and birth time (not its size or
    // modification time).
    void whichFile(const ifo::FileIdentity& identity);
    // The record with its checksum appended.
    ifo::Bytes finish() const;

  private:
    void number(std::uint64_t value, int count);
    ifo::Bytes bytes_;
};

// Reads a record written by RecordWriter. `complete()` is false for a record whose magic or
// checksum fails, or that ends early; reads past its end give zeros.
class RecordReader {
  public:
    RecordReader(const ifo::Bytes& bytes, const std::string& magic);
    bool complete() const { return complete_; }
    std::uint8_t u8() { return static_cast<std::uint8_t>(number(1)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u64() { return number(8); }
    std::string text();
    ifo::Bytes block();
    ifo::FileIdentity whichFile();
    // True when every byte before the checksum was read.
    bool atEnd() const { return complete_ && at_ == end_; }

  private:
    std::uint64_t number(int count);
    const ifo::Bytes& bytes_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
    bool complete_ = false;
};

}  // namespace txn
