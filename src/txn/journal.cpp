/*
 * Encodes and decodes the journal a write keeps while it runs, and checks that its changes and
 * resizes fit its members. encodeJournal writes the id, container identity, members, changes and
 * resizes through RecordWriter, which adds the magic and a checksum. decodeJournal tries the
 * newest magic first and falls back to two older layouts, reading only the fields each layout has.
 * It returns nothing when a change or resize does not fit, or when bytes remain after the last
 * field.
 */
#include "txn/journal.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>

#include "ifo/io_error.h"
#include "txn/record_codec.h"

namespace txn {

namespace {

const std::string kMagic = "TROVIK-JOURNAL-4\n";
// Written by the version before length changes: the same, without resizes.
const std::string kMagicWithoutResizes = "TROVIK-JOURNAL-3\n";
// Written by the version before write ids: its record name is not trusted, and its file
// identity has no birth time.
const std::string kMagicWithoutId = "TROVIK-JOURNAL-2\n";

}  // namespace

// Fills all 16 bytes from getrandom. The loop covers partial fills and interrupted calls.
WriteId WriteId::random() {
    WriteId id;
    std::size_t done = 0;
    while (done < id.bytes.size()) {
        const ssize_t got = ::getrandom(id.bytes.data() + done, id.bytes.size() - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw ifo::IoError::fromErrno(errno, "getrandom");
        done += static_cast<std::size_t>(got);
    }
    return id;
}

// Gives two lowercase hex digits per byte, so 32 characters for the 16 bytes.
std::string WriteId::hex() const {
    std::string text;
    for (const std::uint8_t byte : bytes) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

bool insideMember(const Change& change, const Member& member) {
    // The check is written as a subtraction so that position plus size cannot overflow. With
    // length 100, position 90 and 20 bytes, 20 <= 10 fails.
    return change.position <= member.length &&
           change.before.size() <= member.length - change.position;
}

bool resizeFits(const Resize& resize, const std::vector<Member>& members,
                const std::vector<Change>& changes, const std::vector<Resize>& before) {
    if (resize.member >= members.size()) return false;
    const Member& member = members[resize.member];
    // Growing a 100-byte member to 120 gives shorter 100 and longer 120, so the tail must hold
    // exactly 20 bytes.
    const std::uint64_t shorter = resize.shorter(member);
    const std::uint64_t longer = std::max(member.length, resize.length);
    // A resize to the member's current length is refused, as is a tail of the wrong size.
    if (longer == shorter || resize.tail.size() != longer - shorter) return false;
    // A member may be resized at most once, so an earlier resize of the same member fails this
    // one.
    for (const Resize& earlier : before) {
        if (earlier.member == resize.member) return false;
    }
    for (const Change& change : changes) {
        // Changes are checked against a temporary member of the shorter length, so no change
        // reaches into the tail.
        if (change.member == resize.member && !insideMember(change, {{}, {}, 0, shorter}))
            return false;
    }
    return true;
}

Member memberAfter(const Member& member, std::uint32_t index, const std::vector<Resize>& resizes) {
    Member after = member;
    for (const Resize& resize : resizes) {
        // If several resizes named the same member, the last one would win. resizeFits lets only
        // one through.
        if (resize.member == index) after.length = resize.length;
    }
    return after;
}

void putId(RecordWriter& out, const WriteId& id) {
    for (const std::uint8_t byte : id.bytes) out.u8(byte);
}

WriteId takeId(RecordReader& in) {
    WriteId id;
    for (std::uint8_t& byte : id.bytes) byte = in.u8();
    return id;
}

void putMember(RecordWriter& out, const Member& member) {
    out.text(member.name);
    out.text(member.container);
    out.u64(member.offset);
    out.u64(member.length);
}

Member takeMember(RecordReader& in) {
    Member member;
    member.name = in.text();
    member.container = in.text();
    member.offset = in.u64();
    member.length = in.u64();
    return member;
}

void putChanges(RecordWriter& out, const std::vector<Change>& changes) {
    out.u32(static_cast<std::uint32_t>(changes.size()));
    for (const Change& change : changes) {
        out.u32(change.member);
        out.u64(change.position);
        out.block(change.before);
        out.block(change.after);
    }
}

bool takeChanges(RecordReader& in, const std::vector<Member>& members,
                 std::vector<Change>& changes) {
    const std::uint32_t count = in.u32();
    // Reading stops once the reader has failed, for example on a wrong count or cut-off data.
    for (std::uint32_t i = 0; i < count && in.complete(); ++i) {
        Change change;
        change.member = in.u32();
        change.position = in.u64();
        change.before = in.block();
        change.after = in.block();
        // `before` and `after` must be the same size, because a change replaces bytes in place.
        if (change.member >= members.size() || change.before.size() != change.after.size() ||
            !insideMember(change, members[change.member])) {
            return false;
        }
        changes.push_back(std::move(change));
    }
    return true;
}

void putResizes(RecordWriter& out, const std::vector<Resize>& resizes) {
    out.u32(static_cast<std::uint32_t>(resizes.size()));
    for (const Resize& resize : resizes) {
        out.u32(resize.member);
        out.u64(resize.length);
        out.block(resize.tail);
    }
}

bool takeResizes(RecordReader& in, const std::vector<Member>& members,
                 const std::vector<Change>& changes, std::vector<Resize>& resizes) {
    const std::uint32_t count = in.u32();
    for (std::uint32_t i = 0; i < count && in.complete(); ++i) {
        Resize resize;
        resize.member = in.u32();
        resize.length = in.u64();
        resize.tail = in.block();
        // A resize cut off mid-record is neither checked nor kept.
        if (!in.complete()) break;
        // The resizes read so far are passed in, so a second resize of one member is refused.
        if (!resizeFits(resize, members, changes, resizes)) return false;
        resizes.push_back(std::move(resize));
    }
    return true;
}

ifo::Bytes encodeJournal(const Journal& journal) {
    RecordWriter out(kMagic);
    putId(out, journal.id);
    out.whichFile(journal.container);
    out.u32(static_cast<std::uint32_t>(journal.members.size()));
    for (const Member& member : journal.members) putMember(out, member);
    putChanges(out, journal.changes);
    putResizes(out, journal.resizes);
    return out.finish();
}

std::optional<Journal> decodeJournal(const ifo::Bytes& bytes) {
    // The checksum is tried under each magic, newest first. withId is true for both newer layouts.
    const bool withResizes = RecordReader(bytes, kMagic).complete();
    const bool withId = withResizes || RecordReader(bytes, kMagicWithoutResizes).complete();
    RecordReader in(bytes, withResizes ? kMagic : withId ? kMagicWithoutResizes : kMagicWithoutId);
    Journal journal;
    if (withId) {
        journal.id = takeId(in);
        journal.container = in.whichFile();
    } else {
        in.text();
        journal.container.device = in.u64();
        journal.container.inode = in.u64();
        journal.container.offset = in.u64();
    }
    const std::uint32_t members = in.u32();
    for (std::uint32_t i = 0; i < members && in.complete(); ++i)
        journal.members.push_back(takeMember(in));
    if (!takeChanges(in, journal.members, journal.changes)) return std::nullopt;
    if (withResizes && !takeResizes(in, journal.members, journal.changes, journal.resizes))
        return std::nullopt;
    // Any bytes left after the last field mean the bytes are not a journal.
    if (!in.atEnd()) return std::nullopt;
    return journal;
}

}  // namespace txn
