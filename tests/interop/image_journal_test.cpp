// The journal beside an image is a claim about the image: a planted one that names bytes outside
// the information files the image's own file systems lay out changes nothing and removes
// nothing; a real one follows its image through a rename and a re-plugged disk, but never to a
// new image that got a removed one's inode (ext4 on a loop device; root only).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "ifo/disc_source.h"
#include "support/disc_builder.h"
#include "support/loop_disk.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "txn/journal.h"
#include "txn/record_codec.h"
#include "txn/transaction.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDiscs = TROVIK_REAL_DISCS;
const std::string kEdit = " --count 2 --lang 1=ru --write";

std::string journalOf(const std::string& image) { return image + "." + txn::kJournalName; }

bool logged(const std::string& report, const std::string& line) {
    const json log = json::parse(report)["log"];
    return std::find(log.begin(), log.end(), line) != log.end();
}

// A journal as the version before write ids wrote it: it named the undo record to drop, and
// its image by device, inode and offset alone. It is still read.
fixtures::Bytes olderJournal(const std::string& record, const std::vector<txn::Member>& members,
                             const std::vector<txn::Change>& changes) {
    txn::RecordWriter out("TROVIK-JOURNAL-2\n");
    out.text(record);
    out.u64(0);
    out.u64(0);
    out.u64(0);
    out.u32(static_cast<std::uint32_t>(members.size()));
    for (const txn::Member& member : members) txn::putMember(out, member);
    txn::putChanges(out, changes);
    return out.finish();
}

// A copy of three-sets.iso beside a file of the user's, with an undo store of its own.
class PlantedImageJournal : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy_file(kDiscs + "/images/three-sets.iso", image);
        fixtures::writeFile(notes, fixtures::Bytes(600, 2));
        // Made, so that a record name the journal gave would be followed from there.
        fs::create_directories(state.file("trovik/undo"));
        bytes = fixtures::readFile(image);
        const ifo::DiscSource source = editing::openDisc(txn::posixStorage(), image);
        vmg = editing::memberOf(source, "VIDEO_TS.IFO");
        vts = editing::memberOf(source, "VTS_02_0.IFO");
    }

    fixtures::CommandResult scan() const {
        return fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI +
                                    " --json " + image);
    }
    // A change of the byte at `at` of the image, which holds its after-byte now: a journal
    // taken as given writes its before-byte there.
    txn::Change revertingByteAt(std::uint32_t member, std::uint64_t position,
                                std::uint64_t at) const {
        return {member, position, {static_cast<std::uint8_t>(bytes.at(at) ^ 0xff)}, {bytes.at(at)}};
    }
    // `refusal` starts the message: the journal not used, or found damaged.
    void expectRefusedAndNothingChanged(const fixtures::Bytes& journal,
                                        const std::string& refusal) {
        fixtures::writeFile(journalOf(image), journal);
        const fixtures::FolderFiles files = fixtures::readFolder(work.path());
        const fixtures::FolderFiles records = fixtures::readFolder(state.path() + "/trovik/undo");
        const fixtures::CommandResult run = scan();
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.err.find("disc.iso." + txn::kJournalName + ": " + refusal), std::string::npos)
            << run.err;
        EXPECT_EQ(fixtures::readFolder(work.path()), files);
        EXPECT_EQ(fixtures::readFile(image), bytes);
        EXPECT_EQ(fixtures::readFolder(state.path() + "/trovik/undo"), records);
    }

    fixtures::TempFolder work, state;
    std::string image = work.file("disc.iso");
    std::string notes = work.file("notes.txt");
    fixtures::Bytes bytes;
    txn::Member vmg, vts;
};

TEST_F(PlantedImageJournal, BytesOutsideTheInformationFilesAreNeverWritten) {
    // The ISO 9660 primary volume descriptor, at sector 16.
    constexpr std::uint64_t kVolumeDescriptor = 16 * 2048;
    constexpr std::uint64_t kAlmostWrapped = ~std::uint64_t{0};
    txn::Member moved = vts;
    moved.offset += 2048;
    txn::Member longer = vmg;
    longer.length += 4096;
    txn::Member descriptor = vmg;
    descriptor.offset = kVolumeDescriptor;
    descriptor.length = 2048;
    struct Case {
        const char* name;
        txn::Member member;
        txn::Change change;
        const std::string& refusal = txn::kJournalNotUsed;
    };
    const Case cases[] = {
        {"into the volume descriptor", descriptor, revertingByteAt(0, 40, kVolumeDescriptor + 40)},
        {"an extent the file systems do not give", moved,
         revertingByteAt(0, 100, moved.offset + 100)},
        {"longer than the file", longer,
         revertingByteAt(0, vmg.length + 100, vmg.offset + vmg.length + 100)},
        // Position and length added up wrap round to the byte before the file.
        {"an offset that wraps", vmg, revertingByteAt(0, kAlmostWrapped, vmg.offset - 1),
         txn::kJournalDamaged},
        {"not a disc file", {"notes.txt", "notes.txt", 0, 600}, revertingByteAt(0, 515, 515)},
        {"an absolute name", {notes, notes, 0, 600}, revertingByteAt(0, 515, 515)},
        {"a name through ..",
         {"../x/VIDEO_TS.IFO", "disc.iso", vmg.offset, vmg.length},
         revertingByteAt(0, 0, vmg.offset)},
        {"a name inside the image's folder",
         {"VIDEO_TS/VIDEO_TS.IFO", "disc.iso", vmg.offset, vmg.length},
         revertingByteAt(0, 0, vmg.offset)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        txn::Journal planted;
        planted.members = {c.member};
        planted.changes = {c.change};
        expectRefusedAndNothingChanged(txn::encodeJournal(planted), c.refusal);
        expectRefusedAndNothingChanged(olderJournal(notes, planted.members, planted.changes),
                                       c.refusal);
    }
}

// Journals are renamed into place whole: one that does not decode was damaged since, and the
// image may be half-written. It is kept, and the image is not read.
TEST_F(PlantedImageJournal, ADamagedJournalIsKept) {
    txn::Journal journal;
    journal.members = {vmg};
    journal.changes = {revertingByteAt(0, 0x20, vmg.offset + 0x20)};
    const fixtures::Bytes whole = txn::encodeJournal(journal);
    fixtures::Bytes flipped = whole;
    flipped[whole.size() / 2] ^= 1;
    for (const fixtures::Bytes& damaged :
         {flipped, fixtures::Bytes(whole.begin(), whole.end() - 1)})
        expectRefusedAndNothingChanged(damaged, txn::kJournalDamaged);
}

// A journal of the version before write ids named the undo record to drop; that name is not
// followed, whatever it is, and a journal that is otherwise sound is still used.
TEST_F(PlantedImageJournal, AnOlderJournalsRecordNameIsNotFollowed) {
    const fixtures::FolderFiles files = fixtures::readFolder(work.path());
    const std::string up = fs::relative(notes, state.file("trovik/undo")).string();
    for (const std::string& record : {notes, up}) {
        SCOPED_TRACE(record);
        fixtures::writeFile(
            journalOf(image),
            olderJournal(record, {vmg}, {revertingByteAt(0, 0x20, vmg.offset + 0x20)}));

        const fixtures::CommandResult run = scan();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(logged(run.out, txn::kInterruptedWriteUndone)) << run.out;
        EXPECT_FALSE(fs::exists(journalOf(image)));
        ASSERT_TRUE(fs::exists(notes));
        EXPECT_EQ(fixtures::readFile(notes), files.at("notes.txt"));
        fixtures::writeFile(image, bytes);
    }
}

ino_t inodeOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

class ImageOnLoopDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!disk.usable()) GTEST_SKIP() << "needs root, losetup and mkfs.ext4";
        fs::copy_file(kDiscs + "/images/three-sets.iso", x);
        original = fixtures::readFile(x);
    }
    fixtures::CommandResult cli(const std::string& image, const std::string& args) const {
        return fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI +
                                    " --json " + image + args);
    }
    // x.iso's write killed at its third pwrite64: half-written, its journal beside it.
    void killWriteOfX() {
        const fixtures::CommandResult killed = fixtures::runCommand(
            "XDG_STATE_HOME=" + state.path() +
            " strace -f -qq -o /dev/null -e trace=pwrite64 -e inject=pwrite64:signal=SIGKILL:"
            "when=3 " +
            TROVIK_CLI + " " + x + kEdit);
        ASSERT_NE(killed.status, 0);
        ASSERT_TRUE(fs::exists(journalOf(x)));
        ASSERT_NE(fixtures::readFile(x), original);
    }

    fixtures::LoopDisk disk;
    fixtures::TempFolder state;
    std::string x = disk.mount() + "/x.iso";
    fixtures::Bytes original;
};

TEST_F(ImageOnLoopDisk, RenamedOnADiskPluggedBackItIsStillRecovered) {
    killWriteOfX();
    ASSERT_TRUE(disk.remountElsewhere());
    const std::string renamed = disk.mount() + "/renamed.iso";
    fs::rename(x, renamed);

    const fixtures::CommandResult run = cli(renamed, "");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(logged(run.out, txn::kInterruptedWriteUndone)) << run.out;
    EXPECT_EQ(fixtures::readFile(renamed), original);
    EXPECT_FALSE(fs::exists(journalOf(x)));
    EXPECT_FALSE(fs::exists(journalOf(renamed)));
}

TEST_F(ImageOnLoopDisk, ANewImageWithARemovedOnesInodeDoesNotTakeItsJournal) {
    const fixtures::TempFolder elsewhere;
    const std::string edited = elsewhere.file("z.iso");
    fs::copy_file(x, edited);
    ASSERT_EQ(cli(edited, kEdit).status, 0);
    const fixtures::Bytes z = fixtures::readFile(edited);
    ASSERT_NE(z, original);

    killWriteOfX();
    const ino_t inode = inodeOf(x);
    fs::remove(x);
    const std::string copied = disk.mount() + "/z.iso";
    fs::copy_file(edited, copied);
    if (inodeOf(copied) != inode) GTEST_SKIP() << "ext4 gave z.iso another inode than x.iso's";

    const fixtures::CommandResult run = cli(copied, "");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(logged(run.out, txn::kInterruptedWriteUndone)) << run.out;
    EXPECT_EQ(fixtures::readFile(copied), z);
    EXPECT_TRUE(fs::exists(journalOf(x)));
}

}  // namespace
