// The probe and the samples of a disc that cannot be written where it is: on a read-only bind
// mount and with its files immutable. What they find and make is what the same runs find and
// make on a writable copy of the disc, whose tone is measured too; the output goes elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "support/read_only_mount.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/tone.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string bytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// What trovik-cli finds and makes of one disc folder.
struct Findings {
    json report;  // the probe's JSON, the folder's path in it as DISC
    std::string wav;
    std::string png;
};

class ReadOnlySample : public testing::Test {
  protected:
    void SetUp() override {
        fs::copy(std::string(TROVIK_TONE_DISCS) + "/tones/VIDEO_TS", writable_);
        const Findings found = findings(writable_);
        ASSERT_FALSE(HasFailure());
        // Stream 1 is a 440 Hz tone, its first picture has opaque pixels: the copy's runs are
        // a measure worth comparing with.
        const std::optional<fixtures::Wav> sound = fixtures::readWav(out_.file("sample.wav"));
        ASSERT_TRUE(sound);
        EXPECT_NEAR(fixtures::dominantFrequency(sound->samples, 48000, 0, 24000), 440, 10);
        ASSERT_FALSE(found.png.empty());
        ASSERT_FALSE(found.report["probe"]["audio"].empty()) << found.report.dump();
        writableFindings_ = found;
    }

    Findings findings(const std::string& disc) {
        for (const char* name : {"sample.wav", "sample.png"}) fs::remove(out_.file(name));
        Findings found;
        const fixtures::CommandResult probe =
            fixtures::runCommand(std::string(TROVIK_CLI) + " --json " + disc + " --probe");
        EXPECT_EQ(probe.status, 0) << probe.err;
        // The log names the folder: the same disc, wherever it is.
        std::string out = probe.out;
        for (std::size_t at = out.find(disc); at != std::string::npos; at = out.find(disc, at)) {
            out.replace(at, disc.size(), "DISC");
        }
        found.report = json::parse(out, nullptr, false);
        EXPECT_FALSE(found.report.is_discarded()) << probe.out;
        const fixtures::CommandResult samples = fixtures::runCommand(
            std::string(TROVIK_CLI) + " " + disc + " --audio-sample 1=" + out_.file("sample.wav") +
            " --subtitle-sample 1=" + out_.file("sample.png"));
        EXPECT_EQ(samples.status, 0) << samples.err;
        found.wav = bytesOf(out_.file("sample.wav"));
        found.png = bytesOf(out_.file("sample.png"));
        return found;
    }

    void expectSameAsWritable(const std::string& disc) {
        const std::vector<std::string> before = discBytes();
        const Findings found = findings(disc);
        EXPECT_EQ(found.report, writableFindings_.report);
        EXPECT_TRUE(found.wav == writableFindings_.wav) << found.wav.size() << " bytes";
        EXPECT_TRUE(found.png == writableFindings_.png) << found.png.size() << " bytes";
        EXPECT_EQ(discBytes(), before);
    }

    std::vector<std::string> discBytes() const {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(writable_)) {
            files.push_back(entry.path().filename().string() + bytesOf(entry.path()));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    fixtures::TempFolder folder_;  // holds the copy alone, so that it can be mounted
    fixtures::TempFolder out_;
    const std::string writable_ = folder_.file("VIDEO_TS");
    Findings writableFindings_;
};

TEST_F(ReadOnlySample, OnAReadOnlyMount) {
    const fixtures::ReadOnlyMount mount(folder_.path());
    if (!mount.available()) GTEST_SKIP() << "no bind mounts here";
    expectSameAsWritable(mount.path() + "/VIDEO_TS");
}

TEST_F(ReadOnlySample, WithImmutableFiles) {
    std::vector<std::unique_ptr<fixtures::ImmutableFile>> guards;
    for (const auto& entry : fs::directory_iterator(writable_)) {
        guards.push_back(std::make_unique<fixtures::ImmutableFile>(entry.path().string()));
        if (!guards.back()->available()) GTEST_SKIP() << "no immutable files here";
    }
    // The folder too: nothing may be made beside the files.
    guards.push_back(std::make_unique<fixtures::ImmutableFile>(writable_));
    expectSameAsWritable(writable_);
}

}  // namespace
