// The library run's rules on a scanned disc, with what the VOBs' probe found given as found,
// and the names of the network file systems.

#include "cli/library_rules.h"

#include <gtest/gtest.h>

#include "cli/library_disc.h"
#include "cli/library_network.h"
#include "support/editor_fixture.h"
#include "support/sample_disc.h"

namespace {

using Strings = std::vector<std::string>;

// The sample disc's movie: audio ru, en and one without a code; subtitles ru and en.
class LibraryRules : public fixtures::EditorTest {
  protected:
    void SetUp() override { scanDisc(fixtures::sampleDisc()); }

    // The probe's findings for the two subtitle streams, pictures and forced pictures each.
    static media::ProbeResult subtitlesFound(std::uint64_t pictures1, std::uint64_t forced1,
                                             std::uint64_t pictures2, std::uint64_t forced2) {
        media::ProbeResult probe;
        probe.subtitles = {{0, 1, {ifo::SubpictureField::kNarrow}, pictures1, pictures1, forced1},
                           {1, 2, {ifo::SubpictureField::kNarrow}, pictures2, pictures2, forced2}};
        probe.subtitleLists[0] = {true, 0, {0}};
        probe.subtitleLists[1] = {true, 1, {1}};
        probe.suggestedCount = 3;
        probe.suggestedSubtitleCount = 2;
        return probe;
    }
};

TEST_F(LibraryRules, PreferencesMakeTheFirstLanguageTheDiscHasTheDefault) {
    struct Case {
        Strings audio, subtitles;
        Strings changes, unmatched;
        bool matched;
    };
    const std::vector<Case> cases = {
        {{"en"}, {}, {"audio: ru,en,- → en,ru,- (default en)"}, {}, true},
        {{"de", "en", "ru"}, {}, {"audio: ru,en,- → en,ru,- (default en)"}, {}, true},
        {{"de", "ru"}, {}, {}, {}, true},  // the first found is first already
        {{"de"}, {"fr"}, {}, {"--prefer-audio", "--prefer-sub"}, false},
        {{"ru"}, {"fr"}, {}, {"--prefer-sub"}, true},  // as it should be, as far as it can be
        {{}, {"en"}, {"subtitles: ru,en → en,ru (default en)"}, {}, true},
        {{}, {"de", "none"}, {}, {}, true},  // none: no command shows a subtitle at the start
    };
    for (const Case& c : cases) {
        SetUp();
        cli::LibraryRules rules;
        rules.preferAudio = c.audio;
        rules.preferSubtitles = c.subtitles;
        const cli::RuleOutcome outcome = cli::applyRules(state(), rules, nullptr);
        EXPECT_EQ(outcome.changes, c.changes);
        EXPECT_EQ(outcome.unmatched, c.unmatched);
        EXPECT_EQ(outcome.matched, c.matched);
        EXPECT_EQ(editing::audioReordered(state()) || editing::subtitlesReordered(state()),
                  !c.changes.empty());
    }
}

TEST_F(LibraryRules, AStreamWithOnlyForcedPicturesBecomesForcedAndOneWithSomeIsReported) {
    cli::LibraryRules rules;
    rules.forcedFromVob = true;
    const media::ProbeResult probe = subtitlesFound(3, 3, 2, 1);
    const cli::RuleOutcome outcome = cli::applyRules(state(), rules, &probe);
    EXPECT_EQ(outcome.changes, Strings{"subtitle 1: forced"});
    EXPECT_EQ(outcome.notes, Strings{"subtitle 2: 1 of 2 pictures forced"});
    EXPECT_EQ(state().subtitle(1).purpose, 9);
    EXPECT_EQ(state().subtitle(2).purpose, state().subtitle(2).readPurpose);

    // Once forced, nothing is left to do.
    EXPECT_TRUE(cli::applyRules(state(), rules, &probe).changes.empty());
}

TEST_F(LibraryRules, CountsDropOnlyTheStreamsAboveTheLastWithPackets) {
    cli::LibraryRules rules;
    rules.countsFromVob = true;
    media::ProbeResult probe = subtitlesFound(1, 0, 0, 0);
    probe.suggestedCount = 2;
    probe.suggestedSubtitleCount = 1;
    EXPECT_EQ(cli::applyRules(state(), rules, &probe).changes,
              (Strings{"audio: 3 → 2", "subtitles: 2 → 1"}));
    EXPECT_EQ(state().countText(), "2");
    EXPECT_FALSE(state().list(3).enabled);
    EXPECT_EQ(state().subtitleCountText(), "1");

    // More streams with packets than declared, or none with any: the counts stay.
    SetUp();
    probe.suggestedCount = 5;
    probe.suggestedSubtitleCount = 2;
    EXPECT_TRUE(cli::applyRules(state(), rules, &probe).changes.empty());
    probe.suggestedCount = 0;
    EXPECT_TRUE(cli::applyRules(state(), rules, &probe).changes.empty());
    EXPECT_EQ(state().countText(), "3");
}

// A disc on a network file system is written only when the run allows it, and the report says
// what the write's durability rests on.
TEST(LibraryNetwork, ADiscOnANetworkFileSystemIsWrittenOnlyWhenAllowed) {
    const fixtures::TempFolder folder;
    fixtures::writeDisc(fixtures::sampleDisc(), folder.path());
    const fixtures::FolderFiles before = fixtures::readFolder(folder.path());
    cli::DiscRun run;
    run.rules.preferAudio = {"en"};
    run.serialized = [](const std::function<void()>& step) { step(); };
    int written = 0;
    run.written = [&](const std::string&, int) { ++written; };
    run.networkOf = [](const std::string&) { return std::optional<std::string>("NFS"); };
    const cli::FoundDisc disc{folder.path(), cli::FoundDisc::kFolder, {}};

    std::vector<cli::DiscLine> lines = cli::runDisc(disc, run);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].status, cli::DiscLine::kWouldChange);
    ASSERT_FALSE(lines[0].notes.empty());
    EXPECT_NE(lines[0].notes.back().find("NFS"), std::string::npos);

    run.apply = true;
    lines = cli::runDisc(disc, run);
    EXPECT_EQ(lines.at(0).status, cli::DiscLine::kRefused);
    EXPECT_EQ(lines[0].code, "network");
    EXPECT_EQ(fixtures::readFolder(folder.path()), before);
    EXPECT_EQ(written, 0);

    run.allowNetwork = true;
    lines = cli::runDisc(disc, run);
    EXPECT_EQ(lines.at(0).status, cli::DiscLine::kChanged);
    EXPECT_NE(fixtures::readFolder(folder.path()), before);
    EXPECT_EQ(written, 1);
}

TEST(LibraryNetwork, NamesTheNetworkFileSystemsOnly) {
    EXPECT_EQ(cli::networkFileSystemName(0x6969), "NFS");
    EXPECT_EQ(cli::networkFileSystemName(0xFF534D42), "CIFS");
    // As a signed 32-bit f_type holds it.
    EXPECT_EQ(cli::networkFileSystemName(static_cast<std::int32_t>(0xFE534D42u)), "SMB2");
    EXPECT_EQ(cli::networkFileSystemName(0xEF53), std::nullopt);      // ext2/3/4
    EXPECT_EQ(cli::networkFileSystemName(0x01021994), std::nullopt);  // tmpfs
    EXPECT_EQ(cli::networkFileSystemOf("/proc"), std::nullopt);
}

}  // namespace
