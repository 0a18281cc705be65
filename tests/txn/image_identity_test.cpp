// Which image a journal beside it belongs to: an image keeps its journal across a rename and
// a remount, and a new image that was given a removed one's inode number never takes it.

#include <gtest/gtest.h>

#include "ifo/io_error.h"
#include "txn/power_cut_disc.h"

namespace power_cut {
namespace {

const std::string kFolder = "/media/usb";

class ImageIdentity : public ::testing::Test {
  protected:
    void SetUp() override {
        original = originalFiles();
        layout = layoutOf(true, original);
        putDisc(disk, layout, original);
        before = image();
        const std::vector<txn::Change> changes = changesTo(original, 0x40);
        putDisc(disk, layout, applied(original, changes));
        after = image();
        putDisc(disk, layout, original);
        tear(changes);
    }

    ifo::Bytes image(const std::string& name = "movie.iso") const {
        return disk.files().at(kFolder + "/" + name);
    }
    bool hasJournal() const {
        return disk.files().count(kFolder + "/movie.iso." + txn::kJournalName) > 0;
    }
    std::uint64_t inodeOf(const std::string& name) {
        return disk.folder(kFolder)->stat(name)->identity.inode;
    }

    // The write killed with some of its bytes in the image and its journal in place.
    void tear(const std::vector<txn::Change>& changes) {
        const PowerCutStorage::Snapshot start = disk.snapshot();
        runWrite(disk, layout, changes);
        const std::uint64_t calls = disk.calls();
        for (std::uint64_t n = calls; n > 0; --n) {
            disk.restore(start);
            disk.cutAfter(n);
            runWrite(disk, layout, changes);
            disk.reboot(fixtures::kKeepAll);
            if (hasJournal() && image() != before && image() != after) return;
        }
        FAIL() << "no cut left the image torn";
    }

    PowerCutStorage disk;
    Files original;
    Layout layout;
    ifo::Bytes before, after;
};

TEST_F(ImageIdentity, RenamedAndPluggedBackAsAnotherDeviceItIsRecovered) {
    const std::uint64_t device = disk.folder(kFolder)->stat("movie.iso")->identity.device;
    disk.remount();
    const std::unique_ptr<txn::Folder> folder = disk.folder(kFolder);
    folder->rename("movie.iso", "film.iso");
    folder->flush();
    ASSERT_NE(folder->stat("film.iso")->identity.device, device);
    recover(disk, renamedImage(layout, "film.iso"));
    EXPECT_EQ(image("film.iso"), before);
    EXPECT_FALSE(hasJournal());
}

TEST_F(ImageIdentity, ANewImageGivenARemovedOnesInodeIsLeftAlone) {
    const std::uint64_t inode = inodeOf("movie.iso");
    disk.folder(kFolder)->remove("movie.iso");
    disk.reboot(fixtures::kKeepAll);
    disk.put(kFolder + "/z.iso", after);
    if (inodeOf("z.iso") != inode) GTEST_SKIP() << "the inode number was not given again";
    recover(disk, renamedImage(layout, "z.iso"));
    EXPECT_EQ(image("z.iso"), after);
    EXPECT_TRUE(hasJournal());
}

// The storage takes names of a folder's entries only, as the real one does.
TEST_F(ImageIdentity, NamesThatLeaveTheFolderAreRefused) {
    const std::unique_ptr<txn::Folder> folder = disk.folder(kFolder);
    for (const std::string name : {"../movie.iso", "/media/usb/movie.iso", "..", ".", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(folder->open(name), ifo::IoError);
        EXPECT_THROW(folder->remove(name), ifo::IoError);
    }
    const std::unique_ptr<txn::Folder> real = txn::posixStorage().folder("/tmp");
    for (const std::string name : {"../tmp", "/tmp/x", "..", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(real->openToRead(name), ifo::IoError);
        EXPECT_THROW(real->remove(name), ifo::IoError);
    }
}

}  // namespace
}  // namespace power_cut
