#include "txn/journal.h"

#include "txn/record_codec.h"

namespace txn {

namespace {

const std::string kMagic = "TROVIK-JOURNAL-2\n";

}  // namespace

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
    for (std::uint32_t i = 0; i < count && in.complete(); ++i) {
        Change change;
        change.member = in.u32();
        change.position = in.u64();
        change.before = in.block();
        change.after = in.block();
        if (change.member >= members.size() || change.before.size() != change.after.size() ||
            change.position + change.before.size() > members[change.member].length) {
            return false;
        }
        changes.push_back(std::move(change));
    }
    return true;
}

ifo::Bytes encodeJournal(const Journal& journal) {
    RecordWriter out(kMagic);
    out.text(journal.undoRecord);
    out.whichFile(journal.container);
    out.u32(static_cast<std::uint32_t>(journal.members.size()));
    for (const Member& member : journal.members) putMember(out, member);
    putChanges(out, journal.changes);
    return out.finish();
}

std::optional<Journal> decodeJournal(const ifo::Bytes& bytes) {
    RecordReader in(bytes, kMagic);
    Journal journal;
    journal.undoRecord = in.text();
    journal.container = in.whichFile();
    const std::uint32_t members = in.u32();
    for (std::uint32_t i = 0; i < members && in.complete(); ++i)
        journal.members.push_back(takeMember(in));
    if (!takeChanges(in, journal.members, journal.changes)) return std::nullopt;
    if (!in.atEnd()) return std::nullopt;
    return journal;
}

}  // namespace txn
