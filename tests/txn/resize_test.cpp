// A write that changes a file's length: its journal and record read as claims, the refusals
// before any byte, and recovery of a journal whose lengths the file does not have.

#include <gtest/gtest.h>

#include "ifo/io_error.h"
#include "support/power_cut_storage.h"
#include "txn/record_codec.h"
#include "txn/refusal.h"
#include "txn/transaction.h"
#include "txn/undo_store.h"

namespace {

using fixtures::PowerCutStorage;
using ifo::Bytes;

const std::string kFolder = "/disc";
const std::string kIfo = "VTS_01_0.IFO";
constexpr std::uint64_t kLongest = 1 << 20;

Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

class Resize : public ::testing::Test {
  protected:
    void SetUp() override {
        disk.put(kFolder + "/VIDEO_TS.IFO", pattern(4096, 1));
        disk.put(kFolder + "/" + kIfo, pattern(3000, 2));
        place = {kFolder, "VIDEO_TS.IFO", false, {}, kLongest};
        // Where the disc lays its files out now: each whole, of its length now.
        place.locate = [this](const std::string& name) -> std::optional<txn::Member> {
            const auto files = disk.files();
            const auto found = files.find(kFolder + "/" + name);
            if (found == files.end()) return std::nullopt;
            return txn::Member{name, name, 0, found->second.size()};
        };
    }
    Bytes ifo() const { return disk.files().at(kFolder + "/" + kIfo); }
    txn::Member member(std::uint64_t length) const { return {kIfo, kIfo, 0, length}; }

    // Commits `resizes` of the title set's file, 3000 bytes long, with one changed byte.
    void commit(const std::vector<txn::Resize>& resizes, const txn::Member& of) {
        txn::Session session = txn::Session::open(disk, place, nullptr);
        session.commit({of}, {{0, 10, {ifo()[of.offset + 10]}, {0xEE}}}, nullptr, "disc", resizes);
    }
    void plant(const txn::Journal& journal, const txn::DiscPlace& at) {
        disk.put(kFolder + "/" + at.journal(), txn::encodeJournal(journal));
    }

    PowerCutStorage disk;
    txn::DiscPlace place;
};

TEST_F(Resize, AGrowAndAShrinkWriteTheirLengthAndBytes) {
    const Bytes start = ifo();
    const Bytes grown = pattern(2000, 9);
    commit({{0, 5000, grown}}, member(3000));
    Bytes expected = start;
    expected[10] = 0xEE;
    expected.insert(expected.end(), grown.begin(), grown.end());
    EXPECT_EQ(ifo(), expected);

    const Bytes cutOff(expected.begin() + 1200, expected.end());
    commit({{0, 1200, cutOff}}, member(5000));
    EXPECT_EQ(ifo(), Bytes(expected.begin(), expected.begin() + 1200));
}

// Refused before any byte: a length change inside an image, where the folder allows none, beyond
// the longest file, or over a file that is not what the plan was made from.
TEST_F(Resize, ALengthChangeThatDoesNotFitIsRefusedBeforeAnyByte) {
    const Bytes start = ifo();
    struct Case {
        const char* what;
        std::function<void(txn::DiscPlace&)> place;
        txn::Member of;
        txn::Resize resize;
        ifo::ErrorCode code;
    };
    const Case cases[] = {
        {"inside an image",
         [](txn::DiscPlace& p) { p.image = true; },
         member(3000),
         {0, 3500, Bytes(500, 1)},
         txn::code::kResize},
        {"no length may change",
         [](txn::DiscPlace& p) { p.longestFile = 0; },
         member(3000),
         {0, 3500, Bytes(500, 1)},
         txn::code::kResize},
        {"beyond the longest file",
         [](txn::DiscPlace&) {},
         member(3000),
         {0, kLongest + 1, Bytes(kLongest + 1 - 3000, 1)},
         txn::code::kResize},
        {"an extent of a file",
         [](txn::DiscPlace&) {},
         {kIfo, kIfo, 1000, 2000},
         {0, 2500, Bytes(500, 1)},
         txn::code::kResize},
        {"a tail not the difference",
         [](txn::DiscPlace&) {},
         member(3000),
         {0, 3500, Bytes(499, 1)},
         txn::code::kResize},
        {"a shrink over bytes it does not cut off",
         [](txn::DiscPlace&) {},
         member(3000),
         {0, 2000, Bytes(1000, 1)},
         txn::code::kStale},
        {"a file longer than planned",
         [](txn::DiscPlace&) {},
         member(2000),
         {0, 2500, Bytes(500, 1)},
         txn::code::kStale},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const txn::DiscPlace saved = place;
        c.place(place);
        try {
            commit({c.resize}, c.of);
            ADD_FAILURE() << "written";
        } catch (const txn::WriteRefused& e) {
            EXPECT_EQ(e.errorCode(), c.code.word) << e.what();
        }
        place = saved;
        EXPECT_EQ(ifo(), start);
        EXPECT_FALSE(disk.files().count(kFolder + "/" + txn::kJournalName));
    }
}

// A journal of a grow cut off: the file at its old length, at its new one, or between, its new
// bytes there or still zeros; recovery puts back the old length and bytes either way.
TEST_F(Resize, RecoveryPutsBackTheOldLengthFromAnyLengthBetween) {
    const Bytes start = ifo();
    const Bytes tail = pattern(2000, 5);
    txn::Journal journal{{member(3000)}, {}, {}, txn::WriteId::random(), {{0, 5000, tail}}};
    Bytes zeros = start;
    zeros.resize(4000, 0);
    Bytes half = start;
    half.insert(half.end(), tail.begin(), tail.begin() + 1024);
    Bytes whole = start;
    whole.insert(whole.end(), tail.begin(), tail.end());
    for (const Bytes& left : {start, zeros, half, whole}) {
        SCOPED_TRACE(left.size());
        disk.put(kFolder + "/" + kIfo, left);
        plant(journal, place);
        EXPECT_TRUE(txn::recoverInterruptedWrite(disk, place, nullptr).restored);
        EXPECT_EQ(ifo(), start);
    }
}

// A journal's lengths are claims: a file shorter or longer than both, bytes beyond the shorter
// that are neither the tail nor zeros, a resize beside an image, or beyond the longest file.
TEST_F(Resize, AJournalWithLengthsTheFileDoesNotHaveIsRefused) {
    const Bytes start = ifo();
    struct Case {
        const char* what;
        txn::Member of;
        txn::Resize resize;
        bool image;
        ifo::ErrorCode code;
    };
    const Case cases[] = {
        {"the file shorter than both",
         member(3100),
         {0, 3500, Bytes(400, 1)},
         false,
         txn::code::kJournalMismatch},
        {"the file longer than both",
         member(2000),
         {0, 2500, Bytes(500, 1)},
         false,
         txn::code::kJournalMismatch},
        {"other bytes beyond the shorter",
         member(3000),
         {0, 2000, Bytes(1000, 1)},
         false,
         txn::code::kJournalMismatch},
        {"beyond the longest file",
         member(3000),
         {0, kLongest + 1, Bytes(kLongest + 1 - 3000, 1)},
         false,
         txn::code::kJournalRefused},
        {"beside an image",
         member(3000),
         {0, 3500, Bytes(500, 1)},
         true,
         txn::code::kJournalRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        txn::DiscPlace here = place;
        here.image = c.image;
        if (c.image) here.lockFile = "VIDEO_TS.IFO";
        plant({{c.of}, {}, {}, txn::WriteId::random(), {c.resize}}, here);
        try {
            txn::recoverInterruptedWrite(disk, here, nullptr);
            ADD_FAILURE() << "recovered";
        } catch (const txn::JournalRefused& e) {
            EXPECT_EQ(e.errorCode(), c.code.word) << e.what();
        }
        EXPECT_EQ(ifo(), start);
        EXPECT_TRUE(disk.files().count(kFolder + "/" + here.journal()));
        disk.folder(kFolder)->remove(here.journal());
    }
}

// What a journal may claim of lengths; and a journal of the version before, which has none,
// still reads.
TEST(ResizeCodec, OnlyLengthChangesThatFitDecode) {
    const txn::Member member{kIfo, kIfo, 0, 3000};
    const txn::Change change{0, 10, {1}, {2}};
    struct Case {
        const char* what;
        std::vector<txn::Change> changes;
        std::vector<txn::Resize> resizes;
        bool decodes;
    };
    const Case cases[] = {
        {"a grow", {change}, {{0, 3500, Bytes(500, 3)}}, true},
        {"a shrink alone", {}, {{0, 2000, Bytes(1000, 3)}}, true},
        {"no member", {}, {{1, 3500, Bytes(500, 3)}}, false},
        {"the same length", {}, {{0, 3000, {}}}, false},
        {"a tail not the difference", {}, {{0, 3500, Bytes(501, 3)}}, false},
        {"two of one file", {}, {{0, 3500, Bytes(500, 3)}, {0, 3600, Bytes(600, 3)}}, false},
        {"a change beyond the shorter", {{0, 2500, {1}, {2}}}, {{0, 2000, Bytes(1000, 3)}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const txn::Journal journal{{member}, c.changes, {}, txn::WriteId::random(), c.resizes};
        const std::optional<txn::Journal> decoded = txn::decodeJournal(txn::encodeJournal(journal));
        ASSERT_EQ(decoded.has_value(), c.decodes);
        if (decoded) EXPECT_EQ(decoded->resizes, c.resizes);
    }

    txn::RecordWriter old("TROVIK-JOURNAL-3\n");
    txn::putId(old, txn::WriteId::random());
    old.whichFile({});
    old.u32(1);
    txn::putMember(old, member);
    txn::putChanges(old, {change});
    const std::optional<txn::Journal> decoded = txn::decodeJournal(old.finish());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->changes, std::vector<txn::Change>{change});
    EXPECT_TRUE(decoded->resizes.empty());
}

// An undo record of the version before length changes still reads, with none.
TEST(ResizeCodec, AnUndoRecordOfTheVersionBeforeReadsWithoutLengthChanges) {
    PowerCutStorage disk;
    txn::UndoStore store(disk, "/state");
    const txn::WriteId id = txn::WriteId::random();
    const txn::Member member{kIfo, kIfo, 0, 3000};
    const txn::Change change{0, 10, {1}, {2}};
    txn::RecordWriter old("TROVIK-UNDO-4\n");
    old.text("/discs/one");
    txn::putId(old, id);
    old.u32(1);
    txn::putMember(old, member);
    old.u8(1);
    old.u64(7);
    old.u64(8);
    txn::putChanges(old, {change});
    disk.put("/state/undo/" + store.nextName("/discs/one", id), old.finish());
    const auto last = store.last("/discs/one");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->second.id, id);
    EXPECT_EQ(last->second.changes, std::vector<txn::Change>{change});
    EXPECT_TRUE(last->second.resizes.empty());
}

}  // namespace
