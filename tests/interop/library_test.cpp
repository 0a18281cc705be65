// trovik-cli --library on a library made here of authored discs (folders and images, copied,
// nested, damaged, read-only, locked, with a journal), each disc's bytes compared with what a
// single-disc write of the same edit leaves.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>

#include "support/disc_builder.h"
#include "support/read_only_mount.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "txn/journal.h"
#include "txn/transaction.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kDiscs = TROVIK_REAL_DISCS;
const std::string kProbeDisc = std::string(TROVIK_PROBE_DISCS) + "/probe";

// Every entry under `root` but those under `except`: a file by its bytes, a link by its target,
// a folder by its name, so that a file made, changed or removed anywhere shows.
std::map<std::string, fixtures::Bytes> snapshot(const std::string& root,
                                                const std::string& except = "//") {
    std::map<std::string, fixtures::Bytes> entries;
    if (!fs::exists(root)) return entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = fs::relative(it->path(), root).string();
        if (name.rfind(except, 0) == 0) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_symlink()) {
            const std::string target = fs::read_symlink(it->path()).string();
            entries[name] = fixtures::Bytes(target.begin(), target.end());
        } else if (it->is_regular_file()) {
            entries[name] = fixtures::readFile(it->path().string());
        } else {
            entries[name] = {};
        }
    }
    return entries;
}

// The entries in which two snapshots differ, by name.
std::vector<std::string> differences(const std::map<std::string, fixtures::Bytes>& a,
                                     const std::map<std::string, fixtures::Bytes>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a) {
        if (!b.count(name) || b.at(name) != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : b) {
        if (!a.count(name)) names.push_back(name);
    }
    return names;
}
const std::vector<std::string> kNone;

std::vector<json> jsonLines(const std::string& out) {
    std::vector<json> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(json::parse(out.substr(start, end - start)));
    }
    return lines;
}

// Holds an exclusive lock on a file as another writer's transaction does.
class HeldLock {
  public:
    explicit HeldLock(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }
    ~HeldLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool held() const { return held_; }

  private:
    int fd_;
    bool held_ = false;
};

class Library : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(root + "/images");
        fs::create_directories(root + "/shelf/nested/deeper");
        copyDisc("two-langs", root + "/shelf/two-langs");
        // A disc inside a disc's folder is part of it.
        copyDisc("two-langs", root + "/shelf/two-langs/extras");
        copyDisc("three-sets", root + "/shelf/nested/deeper/three-sets");
        copyDisc("two-langs", root + "/shelf/busy");
        copyDisc("two-langs", root + "/shelf/journal");
        interruptWrite(root + "/shelf/journal/VIDEO_TS");
        copyDisc("two-langs", root + "/shelf/damaged");
        for (const char* name : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"}) {
            fixtures::writeFile(root + "/shelf/damaged/VIDEO_TS/" + name,
                                fixtures::Bytes(4096, 0x55));
        }
        fs::copy_file(kDiscs + "/images/two-langs.iso", root + "/images/two-langs.iso");
        // Found by its content, whatever its name.
        fs::copy_file(kDiscs + "/images/second-title.iso", root + "/images/second.img");
        fixtures::writeFile(root + "/fake.iso", fixtures::Bytes(40000, 'x'));
        fs::create_directory_symlink(root + "/shelf/two-langs", root + "/link");
        // A read-only view of the locked disc, which no run writes.
        readOnly.emplace(root + "/shelf/busy");
    }

    // The disc as a write cut off after its journal and its first bytes leaves it: the last
    // bytes of VIDEO_TS.IFO changed, the journal holding them before and after.
    static void interruptWrite(const std::string& folder) {
        const std::string file = folder + "/VIDEO_TS.IFO";
        fixtures::Bytes bytes = fixtures::readFile(file);
        txn::Journal journal;
        journal.members = {{"VIDEO_TS.IFO", "VIDEO_TS.IFO", 0, bytes.size()}};
        const std::uint64_t at = bytes.size() - 4;
        const fixtures::Bytes before(bytes.end() - 4, bytes.end()), after = {1, 2, 3, 4};
        journal.changes = {{0, at, before, after}};
        journal.id = txn::WriteId::random();
        fixtures::writeFile(folder + "/" + txn::kJournalName, txn::encodeJournal(journal));
        std::copy(after.begin(), after.end(), bytes.end() - 4);
        fixtures::writeFile(file, bytes);
    }

    static void copyDisc(const std::string& name, const std::string& to) {
        fs::create_directories(to);
        fs::copy(kDiscs + "/" + name, to, fs::copy_options::recursive);
    }

    fixtures::CommandResult cli(const std::string& args) const {
        return fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI + " " +
                                    args);
    }

    // The walk's order, and what the preferred German makes of each disc: the status of a dry
    // run and of --apply.
    struct Expected {
        std::string path;
        std::string dry;
        std::string applied;
        std::string code;  // of the refusal, failure or skip, where both runs give the same
    };
    std::vector<Expected> expected() const {
        std::vector<Expected> discs = {
            {"fake.iso", "skipped", "skipped", "not-a-disc"},
            {"images/second.img", "would-change", "changed", ""},
            {"images/two-langs.iso", "would-change", "changed", ""},
            {"shelf/busy/VIDEO_TS", "would-change", "refused", "busy"},
            {"shelf/busy.read-only/VIDEO_TS", "would-change", "refused", "read-only"},
            {"shelf/damaged/VIDEO_TS", "failed", "failed", "unreadable"},
            {"shelf/journal/VIDEO_TS", "refused", "changed", ""},
            {"shelf/nested/deeper/three-sets/VIDEO_TS", "skipped", "skipped", "no-match"},
            {"shelf/two-langs/VIDEO_TS", "would-change", "changed", ""},
        };
        if (!readOnly->available()) discs.erase(discs.begin() + 4);
        return discs;
    }

    void expectLines(const std::vector<json>& lines, bool applied) const {
        const std::vector<Expected> discs = expected();
        ASSERT_EQ(lines.size(), discs.size() + 1);
        for (std::size_t d = 0; d < discs.size(); ++d) {
            const json& line = lines[d];
            EXPECT_EQ(line["path"], root + "/" + discs[d].path);
            EXPECT_EQ(line["status"], applied ? discs[d].applied : discs[d].dry) << line;
            if (!discs[d].code.empty() && line["status"] != "would-change") {
                EXPECT_EQ(line.value(line["status"] == "skipped" ? "reason" : "code", ""),
                          discs[d].code)
                    << line;
            }
        }
    }

    // The line of the disc at `path` under the root.
    json lineOf(const std::vector<json>& lines, const std::string& path) const {
        for (const json& line : lines) {
            if (line.value("path", "") == root + "/" + path) return line;
        }
        return nullptr;
    }

    fixtures::TempFolder work;
    fixtures::TempFolder state;
    const std::string root = work.path() + "/library";
    std::optional<fixtures::ReadOnlyMount> readOnly;
};

TEST_F(Library, ADryRunPlansEveryDiscAndChangesNothing) {
    const auto before = snapshot(root);
    const fixtures::CommandResult run = cli("--library " + root + " --prefer-audio de --json");
    // A refusal and a failure outweigh the discs to change.
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<json> lines = jsonLines(run.out);
    expectLines(lines, false);
    EXPECT_EQ(lines[2]["before"]["audio"], json({"fr", "de"}));
    EXPECT_EQ(lines[2]["plan"], json({"audio: fr,de → de,fr (default de)"}));
    const std::vector<Expected> discs = expected();
    EXPECT_EQ(lines.back()["summary"]["wouldChange"],
              std::count_if(discs.begin(), discs.end(),
                            [](const Expected& e) { return e.dry == "would-change"; }));
    EXPECT_TRUE(lines.back()["batch"].is_null());
    EXPECT_EQ(differences(snapshot(root), before), kNone);
    EXPECT_FALSE(fs::exists(state.path() + "/trovik"));

    // Any number of jobs walks and reports in the same order.
    EXPECT_EQ(cli("--library " + root + " --prefer-audio de --json --jobs 5").out, run.out);
}

TEST_F(Library, ApplyWritesEachDiscAsASingleWriteOnceAndTheBatchUndoesIt) {
    const auto pristine = snapshot(root, "shelf/busy.read-only");
    // The same edit, one disc at a time.
    copyDisc("two-langs", work.path() + "/single");
    fs::copy_file(kDiscs + "/images/second-title.iso", work.path() + "/single.iso");
    ASSERT_EQ(cli(work.path() + "/single --default-audio 2 --write").status, 0);
    ASSERT_EQ(cli(work.path() + "/single.iso --default-audio 2 --write").status, 0);

    // Another writer holds the lock of one disc for both runs.
    const HeldLock busy(root + "/shelf/busy/VIDEO_TS/VIDEO_TS.IFO");
    ASSERT_TRUE(busy.held());
    const fixtures::CommandResult run =
        cli("--library " + root + " --prefer-audio de --apply --json");
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<json> lines = jsonLines(run.out);
    ASSERT_FALSE(lines.empty());
    const std::string batch = lines.front()["batch"];
    lines.erase(lines.begin());
    expectLines(lines, true);
    EXPECT_EQ(lines.back()["batch"], batch);

    const auto single = snapshot(work.path() + "/single/VIDEO_TS");
    for (const char* disc : {"shelf/two-langs", "shelf/journal"}) {
        auto written = snapshot(root + "/" + disc + "/VIDEO_TS");
        EXPECT_EQ(differences(written, single), kNone) << disc;
    }
    EXPECT_TRUE(fixtures::readFile(root + "/images/second.img") ==
                fixtures::readFile(work.path() + "/single.iso"));
    EXPECT_EQ(differences(snapshot(root + "/shelf/busy"), snapshot(kDiscs + "/two-langs")), kNone);

    // Twice is once.
    std::vector<json> again =
        jsonLines(cli("--library " + root + " --prefer-audio de --apply --json").out);
    ASSERT_EQ(again.size(), lines.size() + 1);
    for (std::size_t d = 0; d + 1 < lines.size(); ++d) {
        if (lines[d]["status"] == "changed") EXPECT_EQ(again[d + 1]["status"], "unchanged");
    }

    const fixtures::CommandResult undo =
        cli("--library " + root + " --undo-batch " + batch + " --json");
    EXPECT_EQ(undo.status, 0) << undo.out << undo.err;
    const std::vector<json> undone = jsonLines(undo.out);
    ASSERT_EQ(undone.size(), 5u);
    EXPECT_EQ(undone.back()["summary"]["undone"], 4);
    // The interrupted write stays undone.
    EXPECT_NE(
        lineOf(lines, "shelf/journal/VIDEO_TS")["notes"].dump().find(txn::kInterruptedWriteUndone),
        std::string::npos);
    auto restored = pristine;
    restored.erase("shelf/journal/VIDEO_TS/" + txn::kJournalName);
    restored["shelf/journal/VIDEO_TS/VIDEO_TS.IFO"] =
        fixtures::readFile(kDiscs + "/two-langs/VIDEO_TS/VIDEO_TS.IFO");
    EXPECT_EQ(differences(snapshot(root, "shelf/busy.read-only"), restored), kNone);

    // Undone, the batch's writes are no longer the discs' last: a second undo leaves them.
    const fixtures::CommandResult twice = cli("--library " + root + " --undo-batch " + batch);
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(differences(snapshot(root, "shelf/busy.read-only"), restored), kNone);
}

TEST_F(Library, ABatchWriteThatIsNoLongerTheLastStays) {
    const std::string disc = root + "/shelf/two-langs";
    const fixtures::CommandResult run = cli("--library " + disc + " --prefer-audio de --apply");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string batch =
        run.out.substr(run.out.find(": ") + 2, run.out.find('\n') - run.out.find(": ") - 2);
    ASSERT_EQ(cli(disc + " --lang 1=ru --write").status, 0);
    const auto later = snapshot(disc);
    const fixtures::CommandResult undo =
        cli("--library " + disc + " --undo-batch " + batch + " --json");
    EXPECT_EQ(undo.status, 1);
    EXPECT_EQ(jsonLines(undo.out).front()["reason"], "not-last");
    EXPECT_EQ(differences(snapshot(disc), later), kNone);
}

TEST(LibraryStatus, ExitStatusesFollowWhatTheRunFound) {
    const fixtures::TempFolder work, state;
    fs::copy(kDiscs + "/two-langs", work.path() + "/disc", fs::copy_options::recursive);
    const auto cli = [&](const std::string& args) {
        return fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI +
                                    " --library " + work.path() + " " + args)
            .status;
    };
    EXPECT_EQ(cli("--prefer-audio de"), 3);
    EXPECT_EQ(cli("--prefer-audio fr"), 0);
    EXPECT_EQ(cli("--prefer-audio it"), 0);  // skipped: no match
    EXPECT_EQ(cli("--prefer-audio de --apply"), 0);
    EXPECT_EQ(cli("--prefer-audio de"), 0);
    for (const char* usage : {"--prefer-audio xx", "--prefer-sub none,de", "--jobs 0",
                              "--undo-batch ../x", "--undo-batch 1 --apply"}) {
        EXPECT_EQ(cli(usage), 2) << usage;
    }
    EXPECT_EQ(fixtures::runCommand(std::string(TROVIK_CLI) + " --library " + work.path() + "/none")
                  .status,
              2);
}

// A disc whose title set 2 cannot be read (its information file and backup cut short): the run
// over every title set passes it by, as the scan skips it, and works on the others.
TEST(LibraryDamaged, AnUnreadableTitleSetIsPassedBy) {
    const fixtures::TempFolder work, state;
    fs::copy(kDiscs + "/three-sets", work.path() + "/disc", fs::copy_options::recursive);
    for (const char* name : {"/disc/VIDEO_TS/VTS_02_0.IFO", "/disc/VIDEO_TS/VTS_02_0.BUP"}) {
        fs::resize_file(work.path() + name, 1000);
    }
    const auto before = snapshot(work.path());
    const fixtures::CommandResult run =
        fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI + " --library " +
                             work.path() + " --all-title-sets --prefer-audio en --apply --json");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;  // the batch, sets 1 and 3, the summary
    EXPECT_EQ(lines[1]["titleSet"], 1);
    EXPECT_EQ(lines[2]["titleSet"], 3);
    EXPECT_EQ(lines[3]["summary"]["failed"], 0);
    EXPECT_EQ(differences(snapshot(work.path()), before), kNone);
}

// What libdvdnav starts the disc's title with, pressing `buttons`: "audio 0 subtitle 1 hidden".
std::string started(const std::string& disc, const std::string& buttons = "") {
    const fixtures::CommandResult played =
        fixtures::runCommand(std::string(TROVIK_NAV_PLAY) + " " + disc + " /dev/null " + buttons);
    return played.out.substr(0, played.out.find('\n'));
}

// --prefer-sub ja,none on discs that choose their start's subtitle in each way: where the disc's
// commands allow it exactly, the title starts with the same stream hidden, a button keeps what
// it shows, the bytes are those of --default-sub none, and a second run finds nothing to do;
// elsewhere the disc is refused and left byte for byte as it was.
TEST(LibraryNoSubtitle, StartsTheTitleWithoutSubtitlesWhereTheCommandsAllowIt) {
    struct Case {
        std::string disc;
        std::string status;
        std::string code;
        std::string before, after;  // pressing nothing
        std::string button2;        // pressing button 2 of the menu, before and after
    };
    const Case cases[] = {
        {"order-sub-start", "changed", "", "audio 0 subtitle 1", "audio 0 subtitle 1 hidden", ""},
        // A shown stream stored into the register first play selects it from.
        {"order-registers", "changed", "", "audio 0 subtitle 0", "audio 0 subtitle 0 hidden",
         "audio 2 subtitle 1"},
        {"order-disc-menu", "changed", "", "audio 0 subtitle 0", "audio 0 subtitle 0 hidden",
         "audio 2 subtitle 1"},
        // No command selects a subtitle: none is shown already.
        {"subtitles", "unchanged", "", "audio 0 subtitle 0 hidden", "audio 0 subtitle 0 hidden",
         ""},
        // The register is given its shown stream by a button only.
        {"order-sub-menu", "refused", "reorder-indirect", "audio 0 subtitle 0 hidden",
         "audio 0 subtitle 0 hidden", ""},
        // A command compares the register with the shown stream's number.
        {"order-sub-compared", "refused", "reorder-indirect", "audio 1 subtitle 0",
         "audio 1 subtitle 0", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.disc);
        const fixtures::TempFolder work, state;
        const std::string library = work.path() + "/library", disc = library + "/disc";
        fs::create_directories(disc);
        fs::copy(kDiscs + "/" + c.disc, disc, fs::copy_options::recursive);
        const auto cli = [&](const std::string& args) {
            return fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI + " " +
                                        args);
        };
        const auto pristine = snapshot(disc);
        EXPECT_EQ(started(disc), c.before);
        const std::string rule = "--library " + library + " --prefer-sub ja,none --json";
        std::vector<json> lines = jsonLines(cli(rule).out);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0]["status"], c.status == "changed" ? "would-change" : c.status)
            << lines[0];
        EXPECT_EQ(differences(snapshot(disc), pristine), kNone);

        lines = jsonLines(cli(rule + " --apply").out);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1]["status"], c.status) << lines[1];
        EXPECT_EQ(lines[1].value("code", ""), c.code);
        EXPECT_EQ(started(disc), c.after);
        if (!c.button2.empty()) EXPECT_EQ(started(disc, "2"), c.button2);
        if (c.status != "changed") {
            EXPECT_EQ(differences(snapshot(disc), pristine), kNone);
            continue;
        }
        EXPECT_EQ(lines[1]["plan"], json({"subtitles: none at start"}));
        lines = jsonLines(cli(rule + " --apply").out);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1]["status"], "unchanged");

        const std::string single = work.path() + "/single";
        fs::create_directories(single);
        fs::copy(kDiscs + "/" + c.disc, single, fs::copy_options::recursive);
        ASSERT_EQ(cli(single + " --default-sub none --write").status, 0);
        EXPECT_EQ(differences(snapshot(disc), snapshot(single)), kNone);
    }
}

// --all-title-sets on a disc of two title sets that both change: one write (one undo record,
// one entry of the batch) whose bytes are those of the two single writes one after another,
// none in a dry run, and --undo-batch undoes it whole.
TEST(LibraryAllTitleSets, WritesEveryTitleSetOfADiscInOneWrite) {
    const fixtures::TempFolder work, state, singleState;
    const std::string library = work.path() + "/library", disc = library + "/disc";
    const std::string single = work.path() + "/single";
    for (const std::string& to : {disc, single}) {
        fs::create_directories(to);
        fs::copy(kDiscs + "/two-sets", to, fs::copy_options::recursive);
    }
    const auto cli = [](const fixtures::TempFolder& in, const std::string& args) {
        return fixtures::runCommand("XDG_STATE_HOME=" + in.path() + " " + TROVIK_CLI + " " + args);
    };
    const std::string rules =
        "--library " + library + " --all-title-sets --prefer-audio de --prefer-sub fr --json";
    const auto pristine = snapshot(disc);
    fixtures::CommandResult run = cli(state, rules);
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(differences(snapshot(disc), pristine), kNone);
    EXPECT_FALSE(fs::exists(state.path() + "/trovik"));

    run = cli(state, rules + " --apply");
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    const std::string batch = lines[0]["batch"];
    for (std::size_t set = 1; set <= 2; ++set) {
        EXPECT_EQ(lines[set]["titleSet"], set);
        EXPECT_EQ(lines[set]["status"], "changed") << lines[set];
    }
    const auto records = snapshot(state.path() + "/trovik/undo");
    EXPECT_EQ(records.size(), 1u);
    const fixtures::Bytes entries =
        fixtures::readFile(state.path() + "/trovik/batches/" + batch + ".batch");
    EXPECT_EQ(std::count(entries.begin(), entries.end(), '\n'), 1);

    for (const char* set : {"1", "2"}) {
        ASSERT_EQ(cli(singleState,
                      single + " --title-set " + set + " --default-audio 2 --default-sub 2 --write")
                      .status,
                  0);
    }
    EXPECT_EQ(differences(snapshot(disc), snapshot(single)), kNone);
    EXPECT_NE(differences(snapshot(disc), pristine), kNone);

    lines = jsonLines(cli(state, rules + " --apply").out);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t set = 1; set <= 2; ++set) EXPECT_EQ(lines[set]["status"], "unchanged");

    run = cli(state, "--library " + library + " --undo-batch " + batch + " --json");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(jsonLines(run.out).back()["summary"]["undone"], 1);
    EXPECT_EQ(differences(snapshot(disc), pristine), kNone);
}

// A title set that fails after another was planned to change: the disc is written whole or not
// at all, and both lines say why.
TEST(LibraryAllTitleSets, AFaultInOneTitleSetWritesNone) {
    const fixtures::TempFolder work, state;
    const std::string disc = work.path() + "/library/disc";
    fs::create_directories(disc);
    fs::copy(kDiscs + "/two-sets", disc, fs::copy_options::recursive);
    fs::remove(disc + "/VIDEO_TS/VTS_02_1.VOB");
    const auto pristine = snapshot(disc);
    const fixtures::CommandResult run = fixtures::runCommand(
        "XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI + " --library " + work.path() +
        "/library --all-title-sets --prefer-audio de " + "--counts-from-vob --apply --json");
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 4u);
    for (std::size_t set = 1; set <= 2; ++set) {
        EXPECT_EQ(lines[set]["status"], "failed") << lines[set];
        EXPECT_EQ(lines[set]["file"], "VTS_02_1.VOB");
    }
    EXPECT_EQ(differences(snapshot(disc), pristine), kNone);
    EXPECT_FALSE(fs::exists(state.path() + "/trovik/undo"));
}

// The probe's counts and forced pictures, on a copy of the probe disc whose set 1 declares a
// third audio and subtitle stream that no packet carries.
TEST(LibraryProbe, CountsAndForcedSubtitlesFromTheVobs) {
    const fixtures::TempFolder work, state;
    for (const char* name : {"library/disc", "single"}) {
        fs::create_directories(work.path() + "/" + name);
        fs::copy(kProbeDisc, work.path() + "/" + name, fs::copy_options::recursive);
        for (const char* extension : {"IFO", "BUP"}) {
            const std::string file = work.path() + "/" + name + "/VIDEO_TS/VTS_01_0." + extension;
            fixtures::Bytes ifo = fixtures::readFile(file);
            const auto u32 = [&](std::size_t at) {
                return std::uint32_t{ifo[at]} << 24 | std::uint32_t{ifo[at + 1]} << 16 |
                       std::uint32_t{ifo[at + 2]} << 8 | ifo[at + 3];
            };
            const std::size_t table = u32(0xCC) * 2048;  // VTS_PGCIT
            const std::size_t chain = table + u32(table + 8 + 4);
            ifo[0x203] = 3;  // the audio count
            std::copy_n(ifo.begin() + 0x204, 8, ifo.begin() + 0x204 + 16);
            ifo[chain + 0x0C + 4] = 0x82;
            ifo[0x255] = 3;  // the subpicture count
            ifo[chain + 0x1C + 8] = 0x82;
            fixtures::writeFile(file, ifo);
        }
    }
    const auto cli = [&](const std::string& args) {
        return fixtures::runCommand("XDG_STATE_HOME=" + state.path() + " " + TROVIK_CLI + " " +
                                    args);
    };
    const std::string library = "--library " + work.path() + "/library --all-title-sets ";
    fixtures::CommandResult run = cli(library + "--counts-from-vob --forced-from-vob --json");
    EXPECT_EQ(run.status, 3) << run.err;
    const std::vector<json> lines = jsonLines(run.out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0]["titleSet"], 1);
    EXPECT_EQ(lines[0]["plan"], json({"audio: 3 → 2", "subtitles: 3 → 2"}));
    EXPECT_EQ(lines[0]["notes"], json({"subtitle 2: 1 of 2 pictures forced"}));
    for (std::size_t set = 1; set < 4; ++set) EXPECT_EQ(lines[set]["status"], "unchanged");

    run = cli(library + "--counts-from-vob --forced-from-vob --apply");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(cli(work.path() + "/single --count 2 --sub-count 2 --write").status, 0);
    EXPECT_EQ(
        differences(snapshot(work.path() + "/library/disc"), snapshot(work.path() + "/single")),
        kNone);
}

}  // namespace
