#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ifo/bytes.h"
#include "ifo/file_identity.h"

namespace txn {

// The bytes of one disc file, as a write addresses them: the file itself, or its extent in an
// image, named relative to the disc's folder so that a disc copied or mounted elsewhere is
// still the same disc.
struct Member {
    std::string name;          // the disc's name for it, as messages and records give it
    std::string container;     // the file of the folder that holds it: itself, or the image
    std::uint64_t offset = 0;  // where it starts in the container
    std::uint64_t length = 0;  // its size
    bool operator==(const Member&) const = default;
};

// A change of a member's bytes at `position`: what they were and what they become. A write's
// changes never overlap.
struct Change {
    std::uint32_t member = 0;
    std::uint64_t position = 0;
    ifo::Bytes before;
    ifo::Bytes after;
    bool operator==(const Change&) const = default;
};

// A change of a whole file's length: from its member's length to `length`. `tail` holds the
// bytes beyond the shorter of the two, those a grow adds or those a shrink cuts off; the
// member's changes lie before them. A file may have at most one.
struct Resize {
    std::uint32_t member = 0;
    std::uint64_t length = 0;
    ifo::Bytes tail;
    bool operator==(const Resize&) const = default;
    std::uint64_t shorter(const Member& of) const { return std::min(of.length, length); }
};

// Which write: drawn at random for every write, so that a journal copied with a disc's
// folder can never be taken for another write's, whatever the records are called.
struct WriteId {
    std::array<std::uint8_t, 16> bytes{};
    static WriteId random();
    std::string hex() const;
    bool operator==(const WriteId&) const = default;
};

// What a write is about to do, kept durably beside the disc's files while it runs.
struct Journal {
    std::vector<Member> members;
    std::vector<Change> changes;
    // The container's file when the journal was made, so that a journal beside an image is
    // still found after the image was renamed.
    ifo::FileIdentity container;
    // The write; its undo record carries the same id, and only that record is dropped when
    // the write is rolled back.
    WriteId id;
    std::vector<Resize> resizes;
};

// True when `change` lies inside `member`, counted without overflow.
bool insideMember(const Change& change, const Member& member);
// True when `resize` names a member of `members` other than a resize before it, its tail is
// the difference of the two lengths, and every change of that member lies inside the shorter.
bool resizeFits(const Resize& resize, const std::vector<Member>& members,
                const std::vector<Change>& changes, const std::vector<Resize>& before);
// The member as the write leaves it: of its new length when `resizes` changes it.
Member memberAfter(const Member& member, std::uint32_t index, const std::vector<Resize>& resizes);

class RecordWriter;
class RecordReader;

// A member's and a change list's binary form, shared by the journal and the undo records.
void putMember(RecordWriter& out, const Member& member);
Member takeMember(RecordReader& in);
void putChanges(RecordWriter& out, const std::vector<Change>& changes);
void putId(RecordWriter& out, const WriteId& id);
WriteId takeId(RecordReader& in);
// False when a change names no member of `members` or lies outside it.
bool takeChanges(RecordReader& in, const std::vector<Member>& members,
                 std::vector<Change>& changes);
void putResizes(RecordWriter& out, const std::vector<Resize>& resizes);
// False when a resize does not fit (resizeFits).
bool takeResizes(RecordReader& in, const std::vector<Member>& members,
                 const std::vector<Change>& changes, std::vector<Resize>& resizes);

ifo::Bytes encodeJournal(const Journal& journal);
// Nothing when the bytes are no complete journal or fail its checksum.
std::optional<Journal> decodeJournal(const ifo::Bytes& bytes);

}  // namespace txn
