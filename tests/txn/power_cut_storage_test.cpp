// The power-cut double itself, where a wrong one would let a missing flush pass unseen.

#include "support/power_cut_storage.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <type_traits>

#include "ifo/io_error.h"
#include "support/expect_error.h"

namespace {

using fixtures::PowerCut;
using fixtures::PowerCutStorage;

// A `catch (const std::exception&)` in the code under test would otherwise swallow the cut and
// keep running on a machine that is off.
static_assert(!std::is_base_of_v<std::exception, PowerCut>,
              "a handler of the code under test must never take a power cut for a failure");

ifo::Bytes filled(std::size_t size, std::uint8_t byte) { return ifo::Bytes(size, byte); }

// The `error_code` an IoError built from this errno carries, as `expectError` compares it.
std::error_code errnoCode(int error) { return ifo::IoError::fromErrno(error).code(); }

void overwrite(txn::StoredFile& file, std::uint64_t position, const ifo::Bytes& bytes) {
    file.write(position, bytes.data(), bytes.size());
}

// The 0x22 write is flushed and the 0x33 write is not. Drop-all keeps only bytes 10 to 13 changed,
// and keep-all also bytes 20 to 23. The file is put back after each pass because the same disk
// serves both policies.
TEST(PowerCutStorage, AWriteIsDurableOnlyOnceItsFileIsFlushed) {
    PowerCutStorage disk;
    disk.put("/disc/A.IFO", filled(2048, 0x11));
    for (const auto& policy : {fixtures::kDropAll, fixtures::kKeepAll}) {
        auto folder = disk.folder("/disc");
        auto file = folder->open("A.IFO");
        overwrite(*file, 10, filled(4, 0x22));
        file->flush();
        overwrite(*file, 20, filled(4, 0x33));
        disk.reboot(policy);

        ifo::Bytes expected = filled(2048, 0x11);
        std::fill_n(expected.begin() + 10, 4, 0x22);
        if (policy.name() == "keep-all") std::fill_n(expected.begin() + 20, 4, 0x33);
        EXPECT_EQ(disk.durableBytes("/disc/A.IFO"), expected) << policy.name();
        EXPECT_EQ(disk.files().at("/disc/A.IFO"), expected) << policy.name();
        disk.put("/disc/A.IFO", filled(2048, 0x11));
    }
}

// A length changed is durable only once the file is flushed, as its bytes are; a grow reads
// as zeros, and a write that outlives a lost grow leaves zeros before it.
TEST(PowerCutStorage, AResizeIsDurableOnlyOnceItsFileIsFlushed) {
    // Only the length of 40 is flushed. Drop-all gives 40 bytes of 0x11. Keep-all gives 55 bytes:
    // 40 of 0x11, 10 zeros from the grow, then 5 of 0x22. Tear-last keeps the write at 50 but not
    // the shrink to 55, giving 60 bytes: 40, 10 zeros, 10 of 0x22.
    PowerCutStorage disk;
    for (const auto& policy : {fixtures::kDropAll, fixtures::kKeepAll, fixtures::kTearLast}) {
        disk.put("/disc/A.IFO", filled(100, 0x11));
        auto file = disk.folder("/disc")->open("A.IFO");
        file->resize(40);
        file->flush();
        file->resize(60);
        EXPECT_EQ(disk.files().at("/disc/A.IFO").size(), 60u);
        overwrite(*file, 50, filled(10, 0x22));
        file->resize(55);
        disk.reboot(policy);

        ifo::Bytes expected = filled(40, 0x11);
        if (policy.name() == "keep-all") {
            expected.resize(50, 0);
            expected.insert(expected.end(), 5, 0x22);
        }
        if (policy.name() == "tear-last") {
            expected.resize(50, 0);
            expected.insert(expected.end(), 10, 0x22);
        }
        EXPECT_EQ(disk.durableBytes("/disc/A.IFO"), expected) << policy.name();
        EXPECT_EQ(disk.files().at("/disc/A.IFO"), expected) << policy.name();
    }
}

// A file's flush makes its bytes durable, never its name: that takes its folder's flush.
TEST(PowerCutStorage, ANameMadeRenamedOrRemovedIsLostWithoutItsFolderFlush) {
    // Without a folder flush, drop-all brings back both old names, OLD with its old 3 bytes,
    // although NEW's bytes were flushed. With one, only OLD remains, holding NEW's 5 bytes.
    PowerCutStorage disk;
    disk.put("/disc/OLD", filled(3, 0x01));
    disk.put("/disc/GONE", filled(3, 0x02));
    {
        auto folder = disk.folder("/disc");
        auto made = folder->create("NEW");
        made->append(filled(5, 0x05));
        made->flush();
        folder->rename("NEW", "OLD");
        EXPECT_TRUE(folder->remove("GONE"));
        EXPECT_EQ(folder->list(), (std::vector<std::string>{"OLD"}));
    }
    disk.reboot(fixtures::kDropAll);
    EXPECT_EQ(disk.durableList("/disc"), (std::vector<std::string>{"GONE", "OLD"}));
    EXPECT_EQ(disk.durableBytes("/disc/OLD"), filled(3, 0x01));

    {
        auto folder = disk.folder("/disc");
        auto made = folder->create("NEW");
        made->append(filled(5, 0x05));
        made->flush();
        folder->rename("NEW", "OLD");
        folder->remove("GONE");
        folder->flush();
    }
    disk.reboot(fixtures::kDropAll);
    EXPECT_EQ(disk.durableList("/disc"), (std::vector<std::string>{"OLD"}));
    EXPECT_EQ(disk.durableBytes("/disc/OLD"), filled(5, 0x05));
}

// A name made durable without its bytes: the file is there, empty.
TEST(PowerCutStorage, AFlushedFolderKeepsAFileWhoseBytesWereNeverFlushed) {
    // The 100 bytes were never flushed, so after the reboot the record is there and empty.
    PowerCutStorage disk;
    auto folder = disk.folder("/state", true);
    folder->create("record")->append(filled(100, 0x07));
    folder->flush();
    disk.reboot(fixtures::kDropAll);
    EXPECT_EQ(disk.durableBytes("/state/record"), ifo::Bytes{});
}

TEST(PowerCutStorage, ATornWriteKeepsWhatPrecedesItsFirstSectorBoundary) {
    // The 1500 bytes at 100 reach 1600. The first sector boundary after 100 is 512, so bytes 100
    // to 511 become 0xBB and the rest stays 0xAA. The 8-byte write before it is not the last
    // write, so it is kept whole.
    PowerCutStorage disk;
    disk.put("/f", filled(4096, 0xAA));
    {
        auto file = disk.folder("/")->open("f");
        overwrite(*file, 0, filled(8, 0x01));       // kept whole: not the last write
        overwrite(*file, 100, filled(1500, 0xBB));  // torn at 512
    }
    disk.reboot(fixtures::kTearLast);
    ifo::Bytes expected = filled(4096, 0xAA);
    std::fill_n(expected.begin(), 8, 0x01);
    std::fill(expected.begin() + 100, expected.begin() + 512, 0xBB);
    EXPECT_EQ(disk.durableBytes("/f"), expected);

    // A write inside one sector is never torn: it is lost whole.
    disk.folder("/")->open("f")->write(600, expected.data(), 10);
    disk.reboot(fixtures::kTearLast);
    EXPECT_EQ(disk.durableBytes("/f"), expected);
}

// A random reboot that always kept (or always lost) everything would test nothing new.
TEST(PowerCutStorage, RandomRebootsKeepDropAndTearEachSectorWhole) {
    // 2048 bytes are four 512-byte sectors. Each seed overwrites all of them without a flush, and
    // every sector must come back all old or all new. The all-kept and all-lost patterns plus at
    // least two mixed ones make the four distinct patterns required.
    const ifo::Bytes before = filled(2048, 0x00);
    std::set<std::vector<bool>> outcomes;
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        PowerCutStorage disk;
        disk.put("/f", before);
        overwrite(*disk.folder("/")->open("f"), 0, filled(2048, 0xFF));
        disk.reboot(fixtures::kRandom(seed));
        const ifo::Bytes after = *disk.durableBytes("/f");
        std::vector<bool> sectors;
        for (std::size_t s = 0; s < 4; ++s) {
            const std::uint8_t first = after[s * 512];
            EXPECT_EQ(std::count(after.begin() + s * 512, after.begin() + (s + 1) * 512, first),
                      512);
            sectors.push_back(first == 0xFF);
        }
        outcomes.insert(sectors);
    }
    EXPECT_TRUE(outcomes.count({true, true, true, true}));
    EXPECT_TRUE(outcomes.count({false, false, false, false}));
    EXPECT_GE(outcomes.size(), 4u) << "no torn write among 20 seeds";
}

TEST(PowerCutStorage, TheCutCallDoesNotHappenAndTheMachineStaysOffUntilTheReboot) {
    PowerCutStorage disk;
    disk.put("/f", filled(16, 0x00));
    auto folder = disk.folder("/");        // 1
    auto file = folder->open("f");         // 2
    overwrite(*file, 0, filled(1, 0x01));  // 3
    EXPECT_EQ(disk.calls(), 3u);
    // Call 4, the flush, still happens; call 5 is the cut and never writes. After that every call
    // throws, including a new folder, until the reboot.
    disk.cutAfter(5);
    file->flush();                                                 // 4
    EXPECT_THROW(overwrite(*file, 1, filled(1, 0x02)), PowerCut);  // 5: never written
    EXPECT_TRUE(disk.poweredOff());
    EXPECT_THROW(file->flush(), PowerCut);
    EXPECT_THROW(folder->list(), PowerCut);
    EXPECT_THROW(disk.folder("/"), PowerCut);
    EXPECT_EQ(disk.files().at("/f")[1], 0x00);

    disk.reboot(fixtures::kKeepAll);
    // The reboot resets the count, so the new folder, open and info are calls 1 to 3.
    EXPECT_EQ(disk.calls(), 0u);
    EXPECT_THROW(file->info(), PowerCut) << "a handle from before the cut came back to life";
    EXPECT_EQ(disk.folder("/")->open("f")->info().size, 16u);
    EXPECT_EQ(disk.calls(), 3u);
}

TEST(PowerCutStorage, AFailedCallChangesNothingAndNamesItsFile) {
    PowerCutStorage disk;
    disk.put("/disc/f", filled(4, 0x00));
    auto folder = disk.folder("/disc");
    // Call 1 was the folder, so the rename is call 2 and fails with EIO, naming the file's full
    // path. Later calls do not fail this way: they give the ordinary ENOENT and EEXIST, which
    // shows the rename changed nothing.
    disk.failAt(2, EIO);
    fixtures::expectError([&] { folder->rename("f", "g"); }, errnoCode(EIO), "/disc/f");
    EXPECT_EQ(folder->list(), (std::vector<std::string>{"f"}));
    fixtures::expectError([&] { folder->open("g"); }, errnoCode(ENOENT), "/disc/g");
    fixtures::expectError([&] { folder->create("f"); }, errnoCode(EEXIST), "/disc/f");
}

// POSIX: an open file keeps its bytes when its name is replaced or removed, and two open
// descriptions of one file exclude each other's lock until the holder closes.
TEST(PowerCutStorage, OpenFilesKeepTheirInodeAndLocksBehaveAsOpenFileDescriptionLocks) {
    PowerCutStorage disk;
    disk.put("/d/a", filled(2, 0x0A));
    disk.put("/d/b", filled(3, 0x0B));
    auto folder = disk.folder("/d");
    auto a = folder->open("a");
    // `a` was opened before `b` replaced its name, so it still reads 0x0A with no links left. A
    // fresh open finds `b`'s 3 bytes.
    folder->rename("b", "a");
    std::uint8_t byte = 0;
    a->read(1, &byte, 1);
    EXPECT_EQ(byte, 0x0A);
    EXPECT_EQ(a->info().links, 0u);
    EXPECT_EQ(folder->open("a")->info().size, 3u);

    auto first = folder->open("a");
    auto second = folder->open("a");
    // The same open description may take its lock twice. Another description is refused until the
    // holder closes, and no lock survives a reboot.
    EXPECT_TRUE(first->tryLock());
    EXPECT_TRUE(first->tryLock());
    EXPECT_FALSE(second->tryLock());
    first->close();
    EXPECT_TRUE(second->tryLock());
    disk.reboot(fixtures::kKeepAll);
    EXPECT_TRUE(disk.folder("/d")->open("a")->tryLock()) << "a lock outlived the power";
}

}  // namespace
