#include "txn/journal.h"

#include "txn/record_codec.h"

namespace txn {

namespace {

const std::string kMagic = "TROVIK-JOURNAL-2\n";

}  // namespace

ifo::Bytes encodeJournal(const Journal& journal) {
    RecordWriter out(kMagic);
    out.text(journal.undoRecord);
    out.whichFile(journal.container);
    out.u32(static_cast<std::uint32_t>(journal.members.size()));
    for (const Member& member : journal.members) {
        out.text(member.name);
        out.text(member.container);
        out.u64(member.offset);
        out.u64(member.length);
    }
    out.u32(static_cast<std::uint32_t>(journal.changes.size()));
    for (const Change& change : journal.changes) {
        out.u32(change.member);
        out.u64(change.position);
        out.block(change.before);
        out.block(change.after);
    }
    return out.finish();
}

std::optional<Journal> decodeJournal(const ifo::Bytes& bytes) {
    RecordReader in(bytes, kMagic);
    Journal journal;
    journal.undoRecord = in.text();
    journal.container = in.whichFile();
    const std::uint32_t members = in.u32();
    for (std::uint32_t i = 0; i < members && in.complete(); ++i) {
        Member member;
        member.name = in.text();
        member.container = in.text();
        member.offset = in.u64();
        member.length = in.u64();
        journal.members.push_back(std::move(member));
    }
    const std::uint32_t changes = in.u32();
    for (std::uint32_t i = 0; i < changes && in.complete(); ++i) {
        Change change;
        change.member = in.u32();
        change.position = in.u64();
        change.before = in.block();
        change.after = in.block();
        if (change.member >= journal.members.size() ||
            change.before.size() != change.after.size() ||
            change.position + change.before.size() > journal.members[change.member].length) {
            return std::nullopt;
        }
        journal.changes.push_back(std::move(change));
    }
    if (!in.atEnd()) return std::nullopt;
    return journal;
}

}  // namespace txn
