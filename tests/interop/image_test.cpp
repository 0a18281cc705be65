// DVD images (genisoimage -dvd-video -udf) edited in place through trovik-cli, then read back
// from the image by libdvdread (dvd_title_sets), lsdvd and libdvdnav; where the files lie in the
// image comes from xorriso, a reader that shares no code with the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "editing/disc_place.h"
#include "editing/editor.h"
#include "editing/scan.h"
#include "ifo/image_source.h"
#include "reader_output.h"
#include "support/disc_builder.h"
#include "support/read_only_mount.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace {

namespace fs = std::filesystem;

const std::string kDiscs = TROVIK_REAL_DISCS;

using fixtures::titleSets;
std::string run(const std::string& commandLine) { return fixtures::outputOf(commandLine); }

struct Extent {
    std::uint64_t from;  // bytes
    std::uint64_t to;
};

// The files of the image's VIDEO_TS folder and their extents, as xorriso reports them.
std::map<std::string, Extent> extents(const std::string& image) {
    const std::string report =
        run("xorriso -indev " + image + " -find /VIDEO_TS -exec report_lba -- 2>/dev/null");
    const std::regex line(R"(File data lba: +\d+ , +(\d+) , +\d+ , +(\d+) , '/VIDEO_TS/([^']+)')");
    std::map<std::string, Extent> found;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line);
         it != std::sregex_iterator(); ++it) {
        const std::uint64_t from = std::stoull((*it)[1]) * 2048;
        found[(*it)[3]] = {from, from + std::stoull((*it)[2])};
    }
    return found;
}

// A copy of an authored image, and of the folder it was made from.
class ImageCopy {
  public:
    explicit ImageCopy(const std::string& name) {
        fs::copy_file(kDiscs + "/images/" + name + ".iso", image_);
        fs::copy(kDiscs + "/" + name + "/VIDEO_TS", folder_);
        original_ = fixtures::readFile(image_);
    }
    const std::string& image() const { return image_; }
    const std::string& folder() const { return folder_; }
    const fixtures::Bytes& original() const { return original_; }

    fixtures::CommandResult cli(const std::string& path, const std::string& arguments) const {
        return fixtures::runCommand(std::string(TROVIK_CLI) + " --json " + path + arguments);
    }
    std::string journal() const { return image_ + ".trovik-unfinished-write.journal"; }

  private:
    fixtures::TempFolder work_;
    std::string image_ = work_.file("disc.iso");
    std::string folder_ = work_.file("VIDEO_TS");
    fixtures::Bytes original_;
};

// The files whose extents hold a changed byte; "outside" for a byte in none of them.
std::set<std::string> changedFiles(const fixtures::Bytes& before, const fixtures::Bytes& after,
                                   const std::map<std::string, Extent>& files) {
    std::set<std::string> changed;
    for (std::size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] == after[i]) continue;
        std::string owner = "outside";
        for (const auto& [name, extent] : files) {
            if (i >= extent.from && i < extent.to) owner = name;
        }
        changed.insert(owner);
    }
    return changed;
}

// In an image, the copy of a sound backup over a damaged information file changes that file's
// extent alone (located by xorriso), gives back the authored image, and undo puts the damage back.
TEST(ImageRestore, TheBackupIsCopiedIntoTheDamagedFilesExtentAndUndone) {
    const ImageCopy copy("two-langs");
    const Extent ifo = extents(copy.image()).at("VTS_01_0.IFO");
    fixtures::Bytes damaged = copy.original();
    std::fill_n(damaged.begin() + static_cast<long>(ifo.from), 12, 0);
    fixtures::writeFile(copy.image(), damaged);

    const fixtures::CommandResult restored = copy.cli(copy.image(), " --restore-from-backup");
    ASSERT_EQ(restored.status, 0) << restored.out << restored.err;
    EXPECT_TRUE(nlohmann::json::parse(restored.out).value("restored", false));
    EXPECT_TRUE(fixtures::readFile(copy.image()) == copy.original());
    ASSERT_EQ(copy.cli(copy.image(), " --undo").status, 0);
    EXPECT_TRUE(fixtures::readFile(copy.image()) == damaged);
}

struct Edit {
    const char* disc;
    const char* arguments;
    int set;  // the title set the edit writes
};

void PrintTo(const Edit& edit, std::ostream* out) { *out << edit.disc << " " << edit.arguments; }

class ImageEdit : public ::testing::TestWithParam<Edit> {};

// The image, edited, reads as the folder it was made from reads after the same edit; only the
// bytes of the four information files changed; undo gives back the image byte for byte.
TEST_P(ImageEdit, ReadsAsTheEditedFolderAndUndoes) {
    const ImageCopy copy(GetParam().disc);
    const std::string arguments = std::string(" ") + GetParam().arguments + " --write";

    const fixtures::CommandResult edited = copy.cli(copy.image(), arguments);
    ASSERT_EQ(edited.status, 0) << edited.err;
    const nlohmann::json state = nlohmann::json::parse(edited.out);
    ASSERT_TRUE(state.value("written", false)) << edited.out;
    ASSERT_EQ(copy.cli(copy.folder(), arguments).status, 0);

    const std::string report = titleSets(copy.image());
    EXPECT_EQ(report, titleSets(copy.folder()));
    EXPECT_NE(report, titleSets(kDiscs + "/images/" + GetParam().disc + ".iso"));
    EXPECT_EQ(report.find("warning:"), std::string::npos) << report;
    EXPECT_EQ(run(std::string(TROVIK_READER) + " " + copy.image()),
              run(std::string(TROVIK_READER) + " " + copy.folder()));

    const fixtures::Bytes after = fixtures::readFile(copy.image());
    ASSERT_EQ(after.size(), copy.original().size());
    char vts[16];
    std::snprintf(vts, sizeof vts, "VTS_%02d_0.", GetParam().set);
    EXPECT_EQ(changedFiles(copy.original(), after, extents(copy.image())),
              (std::set<std::string>{std::string(vts) + "IFO", std::string(vts) + "BUP",
                                     "VIDEO_TS.IFO", "VIDEO_TS.BUP"}));

    const fixtures::CommandResult undone = copy.cli(copy.image(), " --undo");
    ASSERT_EQ(undone.status, 0) << undone.err;
    EXPECT_EQ(fixtures::readFile(copy.image()), copy.original());
    EXPECT_FALSE(fs::exists(copy.journal()));
}

INSTANTIATE_TEST_SUITE_P(
    Images, ImageEdit,
    ::testing::Values(Edit{"three-sets", "--count 3 --lang 1=ru --lang 2=en --lang 3=ru", 2},
                      Edit{"two-langs", "--count 1 --lang 1=ja", 1},
                      Edit{"second-title", "--title-set 3 --lang 1=de", 3},
                      Edit{"subtitles", "--sub-count 1 --sub 1=ru --lang 2=fi", 1}),
    [](const auto& info) { return std::regex_replace(info.param.disc, std::regex("-"), "_"); });

TEST(Image, PlayersAndTheLogSeeTheImage) {
    const ImageCopy copy("three-sets");
    const fixtures::CommandResult edited =
        fixtures::runCommand(std::string(TROVIK_CLI) + " " + copy.image() +
                             " --count 2 --lang 1=ru --lang 2=en --write");
    ASSERT_EQ(edited.status, 0) << edited.err;
    const std::string& log = edited.out;
    EXPECT_NE(log.find("Полный путь к выбранной папке:\n" + copy.image() + "\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find(editing::kImageFilesRead +
                       "VIDEO_TS/VIDEO_TS.IFO, VIDEO_TS/VTS_01_0.IFO, VIDEO_TS/VTS_02_0.IFO, "
                       "VIDEO_TS/VTS_03_0.IFO\n"),
              std::string::npos)
        << log;

    const std::string lsdvd = run("lsdvd -a " + copy.image() + " 2>&1");
    EXPECT_NE(lsdvd.find("Title: 02, Length: 00:03:00.000 Chapters: 01, Cells: 01, Audio "
                         "streams: 02"),
              std::string::npos)
        << lsdvd;
    const std::regex russianThenEnglish(R"(Title: 02[^\n]*\n\s+Audio: 1, Language: ru [^\n]*\n)"
                                        R"(\s+Audio: 2, Language: en )");
    EXPECT_TRUE(std::regex_search(lsdvd, russianThenEnglish)) << lsdvd;
    EXPECT_EQ(run(std::string(TROVIK_NAV) + " " + copy.image() + " 2"), "0 ru\n1 en\n");
}

// A static program that loaded a shared object would run it on a C library of its own, beside
// the one linked in. With a libdvdcss on the library path, trovik-cli edits an image and loads
// nothing. (The sanitizer builds link trovik-cli dynamically; there it may load libdvdcss.)
TEST(Image, StaticCliLoadsNoSharedObjectFromTheLibraryPath) {
    const fixtures::CommandResult linkage = fixtures::runCommand("ldd " TROVIK_CLI);
    if ((linkage.out + linkage.err).find("not a dynamic executable") == std::string::npos) {
        GTEST_SKIP() << "trovik-cli is linked dynamically in this build";
    }
    const ImageCopy copy("three-sets");
    fixtures::TempFolder marks;
    const std::string mark = marks.file("loaded");
    const fixtures::CommandResult edited = fixtures::runCommand(
        "LD_LIBRARY_PATH=" TROVIK_FAKE_DVDCSS_DIR " TROVIK_FAKE_DVDCSS_MARK=" + mark + " " +
        TROVIK_CLI + " " + copy.image() + " --lang 1=ru --write");
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_FALSE(fs::exists(mark)) << "trovik-cli loaded the libdvdcss on its library path";
    EXPECT_EQ(run(std::string(TROVIK_NAV) + " " + copy.image() + " 2").rfind("0 ru\n", 0), 0u);
}

// The desktop program's flow on one image: a write to another title set after the first write,
// in the same window, finds the image as it left it.
TEST(Image, SecondWriteToAnotherTitleSet) {
    const ImageCopy copy("three-sets");
    editing::Editor editor([](const std::string& message) { ADD_FAILURE() << message; });
    editor.scan([&] { return std::optional<std::string>(copy.image()); });
    editor.state().selectCode(1, "ru");
    editor.write();
    editor.selectTitleSet(3);
    editor.state().selectCode(1, "fr");
    editor.write();
    const std::string report = titleSets(copy.image());
    EXPECT_NE(report.find("set 2 vts audio 3 1:ru:0 "), std::string::npos) << report;
    EXPECT_NE(report.find("set 3 vts audio 2 1:fr:0 "), std::string::npos) << report;
    EXPECT_NE(report.find("set 3 vmg audio 2 1:fr:0 "), std::string::npos) << report;
}

// A write killed half-way leaves its journal beside the image; the next scan restores the image.
TEST(Image, InterruptedWriteRestoredFromTheJournalBesideTheImage) {
    const ImageCopy copy("three-sets");
    const fixtures::CommandResult killed = fixtures::runCommand(
        "strace -f -o /dev/null -e inject=pwrite64:signal=SIGKILL:when=3 " +
        std::string(TROVIK_CLI) + " " + copy.image() + " --count 2 --lang 1=ru --write");
    ASSERT_NE(killed.status, 0) << killed.out;
    ASSERT_TRUE(fs::exists(copy.journal()));
    ASSERT_NE(fixtures::readFile(copy.image()), copy.original());

    const fixtures::CommandResult scanned = copy.cli(copy.image(), "");
    ASSERT_EQ(scanned.status, 0) << scanned.err;
    EXPECT_NE(scanned.out.find(txn::kInterruptedWriteUndone), std::string::npos);
    EXPECT_EQ(fixtures::readFile(copy.image()), copy.original());
    EXPECT_FALSE(fs::exists(copy.journal()));
}

// An image on a read-only file system is read; its write is refused, saying to copy the image,
// not a folder.
TEST(Image, OnAReadOnlyFileSystemItIsReadAndTheRefusalNamesTheImage) {
    const fixtures::TempFolder work;
    fs::copy_file(kDiscs + "/images/two-langs.iso", work.file("disc.iso"));
    const fixtures::ReadOnlyMount mount(work.path());
    if (!mount.available()) GTEST_SKIP() << "no bind mounts here";
    const std::string cli = std::string(TROVIK_CLI) + " " + mount.path() + "/disc.iso";
    const fixtures::CommandResult scan = fixtures::runCommand(cli);
    EXPECT_EQ(scan.status, 0) << scan.err;
    const fixtures::CommandResult result = fixtures::runCommand(cli + " --lang 1=de --write");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "trovik-cli: disc.iso: " + editing::kCopyReadOnlyImage + ".\n");
}

struct Refusal {
    const char* name;
    // Makes the refused image at `path` from a copy of three-sets.iso there.
    std::function<void(const std::string& path)> make;
    std::string message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }

// Sets the extent of the ISO 9660 directory record of `file` to `sector` (both byte orders).
void moveIso9660Record(const std::string& path, const std::string& file, std::uint32_t sector) {
    fixtures::Bytes image = fixtures::readFile(path);
    const std::string identifier = file + ";1";
    const auto at = std::search(image.begin(), image.end(), identifier.begin(), identifier.end());
    ASSERT_NE(at, image.end());
    const auto record = static_cast<std::size_t>(at - image.begin()) - 33;
    for (int i = 0; i < 4; ++i) {
        image[record + 2 + i] = static_cast<std::uint8_t>(sector >> (8 * i));
        image[record + 9 - i] = static_cast<std::uint8_t>(sector >> (8 * i));
    }
    fixtures::writeFile(path, image);
}

void cutTo(const std::string& path, std::uint64_t size) { fs::resize_file(path, size); }

std::uint32_t littleEndian(const fixtures::Bytes& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
           static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Makes the UDF partition descriptor (tag 5 in the volume descriptor sequence that the anchor
// at sector 256 points to) claim 2^32 - 1 sectors, without fixing its checksum: libdvdread does
// not check it, and would read through all of them.
void stretchUdfPartition(const std::string& path) {
    fixtures::Bytes image = fixtures::readFile(path);
    const std::size_t sequence = littleEndian(image, 256 * 2048 + 20) * std::size_t{2048};
    for (std::size_t at = sequence; at < sequence + 16 * 2048; at += 2048) {
        if (image[at] != 5 || image[at + 1] != 0) continue;
        for (int i = 0; i < 4; ++i) image[at + 192 + i] = 0xFF;
        fixtures::writeFile(path, image);
        return;
    }
    FAIL() << "no partition descriptor";
}

class RefusedImage : public ::testing::TestWithParam<Refusal> {};

// Refused before anything is written: the image keeps every byte and no journal is left.
TEST_P(RefusedImage, NothingWritten) {
    const fixtures::TempFolder work;
    const std::string image = work.file("disc.iso");
    fs::copy_file(kDiscs + "/images/three-sets.iso", image);
    GetParam().make(image);
    const fixtures::Bytes before = fixtures::readFile(image);

    const fixtures::CommandResult result = fixtures::runCommand(
        std::string(TROVIK_CLI) + " " + image + " --count 2 --lang 1=ru --write");
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("trovik-cli: disc.iso: " + GetParam().message), std::string::npos)
        << result.err;
    EXPECT_EQ(fixtures::readFile(image), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(work.path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Images, RefusedImage,
    ::testing::Values(
        Refusal{"WithoutUdf",
                [](const std::string& path) {
                    fs::copy_file(kDiscs + "/images/three-sets-iso9660.iso", path,
                                  fs::copy_options::overwrite_existing);
                },
                ifo::kImageWithoutUdf},
        Refusal{"ExtentsDisagree",
                [](const std::string& path) {
                    const Extent ifo = extents(path).at("VTS_02_0.IFO");
                    moveIso9660Record(path, "VTS_02_0.IFO",
                                      static_cast<std::uint32_t>(ifo.from / 2048 + 1));
                },
                ifo::kImageExtentsDisagree + "VIDEO_TS/VTS_02_0.IFO."},
        Refusal{"Truncated",
                [](const std::string& path) {
                    cutTo(path, extents(path).at("VTS_03_0.BUP").to - 2048);
                },
                // The UDF partition, which covers the whole image, is cut first.
                ifo::kImageUdfOutside + "."},
        Refusal{"UdfPartitionBeyondTheEnd", stretchUdfPartition, ifo::kImageUdfOutside + "."},
        Refusal{"NotWholeSectors",
                [](const std::string& path) { cutTo(path, fs::file_size(path) - 100); },
                ifo::kImageNotPlain + "."}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
