/*
 * Reads and writes a binary record format. A record is a magic prefix, then big-endian numbers,
 * then text and blocks each prefixed by a u32 length, and ends with an 8-byte FNV-1a hash of
 * everything before it. RecordWriter appends fields, and finish returns a copy with the hash
 * added. RecordReader checks the magic and hash when it is built. Every read after a failure, or
 * one that would reach the hash, returns zero or empty and leaves the reader incomplete, so a
 * caller can read a whole record and check once.
 */
#include "txn/record_codec.h"

namespace txn {

// The 64-bit FNV-1a hash: xor in each byte, then multiply by the FNV prime.
std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

RecordWriter::RecordWriter(const std::string& magic) : bytes_(magic.begin(), magic.end()) {}

// Most significant byte first: number(0x0102, 2) appends 01 02.
void RecordWriter::number(std::uint64_t value, int count) {
    for (int i = count - 1; i >= 0; --i)
        bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void RecordWriter::text(const std::string& value) {
    u32(static_cast<std::uint32_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void RecordWriter::block(const ifo::Bytes& value) {
    u32(static_cast<std::uint32_t>(value.size()));
    bytes_.insert(bytes_.end(), value.begin(), value.end());
}

void RecordWriter::whichFile(const ifo::FileIdentity& identity) {
    u64(identity.device);
    u64(identity.inode);
    u64(identity.offset);
    // bornNs is stored as its unsigned bit pattern, and whichFile casts it back.
    u64(static_cast<std::uint64_t>(identity.bornNs));
}

ifo::Bytes RecordWriter::finish() const {
    // Works on a copy, so the writer itself never holds the hash.
    RecordWriter out = *this;
    out.u64(fnv1a(bytes_.data(), bytes_.size()));
    return out.bytes_;
}

RecordReader::RecordReader(const ifo::Bytes& bytes, const std::string& magic) : bytes_(bytes) {
    // Too short to hold the magic and the hash, or the wrong magic: the reader is left incomplete.
    if (bytes.size() < magic.size() + 8 || !std::equal(magic.begin(), magic.end(), bytes.begin())) {
        return;
    }
    // The last 8 bytes are the hash. The fields end where it starts.
    end_ = bytes.size() - 8;
    std::uint64_t stored = 0;
    for (std::size_t i = end_; i < bytes.size(); ++i) stored = stored << 8 | bytes[i];
    // A wrong hash leaves the reader incomplete, so all its reads return zero or empty.
    complete_ = stored == fnv1a(bytes.data(), end_);
    at_ = magic.size();
}

std::uint64_t RecordReader::number(int count) {
    // `end_ - at_` is the room left, which cannot overflow because at_ never passes end_. A
    // failure sticks for every later read.
    if (!complete_ || end_ - at_ < static_cast<std::size_t>(count)) {
        complete_ = false;
        return 0;
    }
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | bytes_[at_++];
    return value;
}

std::string RecordReader::text() {
    const ifo::Bytes bytes = block();
    return std::string(bytes.begin(), bytes.end());
}

ifo::Bytes RecordReader::block() {
    const std::uint32_t size = u32();
    // A block longer than the bytes left fails the reader instead of reading into the hash.
    if (!complete_ || end_ - at_ < size) {
        complete_ = false;
        return {};
    }
    ifo::Bytes bytes(bytes_.begin() + static_cast<long>(at_),
                     bytes_.begin() + static_cast<long>(at_ + size));
    at_ += size;
    return bytes;
}

ifo::FileIdentity RecordReader::whichFile() {
    ifo::FileIdentity identity;
    identity.device = u64();
    identity.inode = u64();
    identity.offset = u64();
    identity.bornNs = static_cast<std::int64_t>(u64());
    return identity;
}

}  // namespace txn
