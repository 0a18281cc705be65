// trovik-cli's samples of dvdauthor-made discs, judged by measuring them: each WAV's tone
// against the stream's, the PNG's opaque pixels against the picture given to spumux.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "png_reader.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "support/tone.h"

namespace {

namespace fs = std::filesystem;

const std::string kDiscs = TROVIK_TONE_DISCS;
const std::string kFolder = kDiscs + "/tones/VIDEO_TS";
const std::string kImage = kDiscs + "/tones.iso";

fixtures::CommandResult cli(const std::string& disc, const std::string& options) {
    return fixtures::runCommand(std::string(TROVIK_CLI) + " " + disc + " " + options);
}

std::string bytesOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Every file of the disc's folder, by name, as bytes.
std::map<std::string, std::string> discFiles(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files[entry.path().filename()] = bytesOf(entry.path());
    }
    return files;
}

struct Tone {
    int stream;
    double start;
    double frequency;
};
void PrintTo(const Tone& tone, std::ostream* out) {
    *out << "stream " << tone.stream << " from " << tone.start << " s";
}

std::string sampleName(const testing::TestParamInfo<std::tuple<std::string, Tone>>& info) {
    const Tone& tone = std::get<1>(info.param);
    return std::string(std::get<0>(info.param) == kImage ? "Image" : "Folder") + "Stream" +
           std::to_string(tone.stream) + "From" + std::to_string(int(tone.start * 10));
}

class AudioSample : public testing::TestWithParam<std::tuple<std::string, Tone>> {};

// Ten seconds of 48 kHz stereo 16-bit sound, the stream's tone throughout.
TEST_P(AudioSample, HasTheStreamsTone) {
    const auto& [disc, tone] = GetParam();
    const fixtures::TempFolder out;
    const std::string wav = out.file("sample.wav");
    const fixtures::CommandResult run =
        cli(disc, "--audio-sample " + std::to_string(tone.stream) + "=" + wav + " --sample-start " +
                      std::to_string(tone.start));
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<fixtures::Wav> sound = fixtures::readWav(wav);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->rate, 48000);
    EXPECT_EQ(sound->bits, 16);
    const std::size_t frames = sound->samples.size() / 2;
    // The title is 20 s long: a sample from 15 s has what is left of it.
    EXPECT_NEAR(frames / 48000.0, std::min(10.0, 20.0 - tone.start), 0.1);
    // Half a second at the start, in the middle and near the end.
    for (const std::size_t from : {std::size_t{0}, frames / 2, frames - 30000}) {
        EXPECT_NEAR(fixtures::dominantFrequency(sound->samples, 48000, from, 24000), tone.frequency,
                    10)
            << "at frame " << from;
    }
}

// Stream 1 is AC-3 2.0 whose tone rises at 15 s; 2 MPEG-1 layer 2; 3 LPCM; 4 DTS; 5 AC-3 5.1.
INSTANTIATE_TEST_SUITE_P(Tones, AudioSample,
                         testing::Combine(testing::Values(kFolder, kImage),
                                          testing::Values(Tone{1, 0, 440}, Tone{1, 15, 1000},
                                                          Tone{2, 0, 880}, Tone{3, 0, 550},
                                                          Tone{4, 0, 770}, Tone{5, 0, 660},
                                                          Tone{5, 12.5, 660})),
                         sampleName);

// After a new order, K is the stream the options number K now; the disc keeps its order.
TEST(AudioSampleInNewOrder, PlaysTheStreamAsNumberedNow) {
    struct Case {
        std::string options;
        double frequency;
    };
    for (const Case& order : {Case{"--default-audio 3 --audio-sample 1", 550},
                              Case{"--audio-order 5,1,2,3,4 --audio-sample 1", 660},
                              Case{"--audio-order 5,1,2,3,4 --audio-sample 3", 880}}) {
        SCOPED_TRACE(order.options);
        const fixtures::TempFolder out;
        const fixtures::CommandResult run =
            cli(kFolder, "--count 5 " + order.options + "=" + out.file("s.wav"));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::optional<fixtures::Wav> sound = fixtures::readWav(out.file("s.wav"));
        ASSERT_TRUE(sound);
        EXPECT_NEAR(fixtures::dominantFrequency(sound->samples, 48000, 0, 24000), order.frequency,
                    10);
    }
}

class SubtitleSample : public testing::TestWithParam<std::string> {};

// The picture alone, at its place in a frame-sized canvas: its opaque pixels are those of
// the picture spumux was given, at the offset it was given, in its colours.
TEST_P(SubtitleSample, MatchesTheSourcePicture) {
    const fixtures::TempFolder out;
    const std::string png = out.file("sample.png");
    const fixtures::CommandResult run = cli(GetParam(), "--subtitle-sample 1=" + png);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::optional<media::RgbaPicture> sample = media_test::readPng(png);
    const std::optional<media::RgbaPicture> source =
        media_test::readPng(kDiscs + "/clips/picture.png");
    ASSERT_TRUE(sample && source);
    ASSERT_EQ(sample->width, 352);
    ASSERT_EQ(sample->height, 288);
    constexpr int kLeft = 40, kTop = 200;
    int opaque = 0, wrong = 0;
    for (int y = 0; y < sample->height; ++y) {
        for (int x = 0; x < sample->width; ++x) {
            const std::uint8_t* got = sample->at(x, y);
            const bool inside =
                x >= kLeft && x < kLeft + source->width && y >= kTop && y < kTop + source->height;
            const std::uint8_t* want = inside ? source->at(x - kLeft, y - kTop) : nullptr;
            const bool wantOpaque = want && want[3] == 255;
            if (wantOpaque) ++opaque;
            bool same = (got[3] == 255) == wantOpaque && (got[3] == 0 || got[3] == 255);
            // Colours pass through the disc's Y Cr Cb table: a few steps either way.
            for (int c = 0; same && wantOpaque && c < 3; ++c)
                same = std::abs(got[c] - want[c]) <= 4;
            if (!same && wrong++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got[0]) << " "
                              << int(got[1]) << " " << int(got[2]) << " " << int(got[3]);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(opaque, 120 * 20 + 30 * 30);
}

INSTANTIATE_TEST_SUITE_P(FolderAndImage, SubtitleSample, testing::Values(kFolder, kImage),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param == kImage ? "Image" : "Folder";
                         });

struct Refusal {
    std::string options;
    int status;
    std::string message;
};

void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.options; }

class SampleRefused : public testing::TestWithParam<Refusal> {};

// A stream that is not there, or has nothing from the start on, fails with a message and
// leaves no file; a stream number outside the lists is a usage error. The disc is untouched.
TEST_P(SampleRefused, LeavesNoFile) {
    const fixtures::TempFolder out;
    const auto before = discFiles(kFolder);
    std::string options = GetParam().options;
    options.replace(options.find("OUT"), 3, out.file("sample"));
    const fixtures::CommandResult run = cli(kFolder, options);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty(out.path()));
    EXPECT_EQ(discFiles(kFolder), before);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, SampleRefused,
    testing::Values(Refusal{"--audio-sample 6=OUT", 1, "Звуковая дорожка 6"},
                    Refusal{"--subtitle-sample 2=OUT", 1, "Дорожка субтитров 2"},
                    Refusal{"--audio-sample 2=OUT --sample-start 25", 1, "пакетов"},
                    // Named as the options number it, not as the disc does.
                    Refusal{"--default-audio 3 --audio-sample 1=OUT --sample-start 25", 1,
                            "Звуковая дорожка 1: пакетов"},
                    Refusal{"--subtitle-sample 1=OUT --sample-start 6", 1, "Дорожка субтитров 1"},
                    Refusal{"--audio-sample 9=OUT", 2, "from 1 to 8"},
                    Refusal{"--subtitle-sample 33=OUT", 2, "from 1 to 32"},
                    Refusal{"--audio-sample 1=OUT --sample-start -1", 2, "--sample-start"}),
    [](const testing::TestParamInfo<Refusal>& info) {
        std::string name;
        for (const char c : info.param.options) {
            if (std::isalnum(static_cast<unsigned char>(c))) name += c;
        }
        return name;
    });

// A copy of the disc whose VOB is damaged: packs overwritten in the middle, or the file cut
// short.
class DamagedDisc : public testing::Test {
  protected:
    void SetUp() override {
        fs::copy(kFolder, disc.file("VIDEO_TS"));
        vob = disc.file("VIDEO_TS/VTS_01_1.VOB");
        fs::permissions(vob, fs::perms::owner_write, fs::perm_options::add);
    }
    fixtures::TempFolder disc;
    fixtures::TempFolder out;
    std::string vob;
};

TEST_F(DamagedDisc, OverwrittenPacksAreSkippedAndCounted) {
    {
        std::fstream file(vob, std::ios::in | std::ios::out | std::ios::binary);
        // Packs 3 s into the title: a run of bytes that is no pack.
        file.seekp(static_cast<std::streamoff>(fs::file_size(vob) * 3 / 20));
        const std::string garbage(2048 * 20, '\x5A');
        file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
    }
    const std::string wav = out.file("sample.wav");
    const fixtures::CommandResult run = cli(disc.file("VIDEO_TS"), "--audio-sample 1=" + wav);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("повреждённых пакетов"), std::string::npos) << run.err;
    const std::optional<fixtures::Wav> sound = fixtures::readWav(wav);
    ASSERT_TRUE(sound);
    EXPECT_NEAR(fixtures::dominantFrequency(sound->samples, 48000, 6 * 48000, 24000), 440, 10);
}

TEST_F(DamagedDisc, VobEndingEarlyGivesWhatThereIsWithAMessage) {
    fs::resize_file(vob, fs::file_size(vob) / 4 / 2048 * 2048);
    const std::string wav = out.file("sample.wav");
    const fixtures::CommandResult early = cli(disc.file("VIDEO_TS"), "--audio-sample 1=" + wav);
    ASSERT_EQ(early.status, 0) << early.err;
    EXPECT_NE(early.err.find("кончился раньше"), std::string::npos) << early.err;
    const std::optional<fixtures::Wav> sound = fixtures::readWav(wav);
    ASSERT_TRUE(sound);
    EXPECT_LT(sound->samples.size() / 2, 8u * 48000);
    const fixtures::CommandResult late =
        cli(disc.file("VIDEO_TS"), "--audio-sample 1=" + wav + " --sample-start 15");
    EXPECT_EQ(late.status, 1);
    EXPECT_NE(late.err.find("кончился раньше"), std::string::npos) << late.err;
}

}  // namespace
