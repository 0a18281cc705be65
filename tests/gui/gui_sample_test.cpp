// Listening and looking in the streams window, on the dvdauthor-made disc of tones: the
// sound that the play button sends to the output (a test output that keeps it) and the
// subtitle picture shown over its frame, measured.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <atomic>
#include <mutex>

#include "main_window/Unit1.h"
#include "playback/decoding_loader.h"
#include "playback/sample_controls.h"
#include "playback/stream_player.h"
#include "playback/subtitle_view.h"
#include "streams_window/streams_window.h"
#include "support/tone.h"

namespace {

const std::string kFolder = std::string(TROVIK_TONE_DISCS) + "/tones/VIDEO_TS";

// What the window's outputs were handed, stream after stream.
struct Heard {
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    int opened = 0;
    int closed = 0;
};

// Keeps what it is handed, up to a second of it, then waits as a full output does.
class KeepingOutput : public gui::SoundOutput {
  public:
    explicit KeepingOutput(Heard& heard) : heard_(heard) {}
    bool write(const std::int16_t* samples, std::size_t frames) override {
        {
            const std::lock_guard lock(heard_.mutex);
            if (heard_.samples.size() < 2 * 48000) {
                heard_.samples.insert(heard_.samples.end(), samples, samples + frames * 2);
                return !interrupted_;
            }
        }
        while (!interrupted_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return false;
    }
    void interrupt() override { interrupted_ = true; }
    void open() override { ++heard_.opened; }
    void close() override { ++heard_.closed; }

  private:
    Heard& heard_;
    std::atomic<bool> interrupted_ = false;
};

class Samples : public testing::Test {
  protected:
    void SetUp() override {
        gui::useSoundOutput([this] { return std::make_unique<KeepingOutput>(heard); });
        form = std::make_unique<gui::TForm1>();
        form->show();
        form->editor().scan([] { return std::optional<std::string>(kFolder); });
        QTest::mouseClick(form->StreamsButton, Qt::LeftButton);
        window = form->StreamsWindow;
        ASSERT_NE(window, nullptr);
        samples = window->Samples;
    }
    void TearDown() override {
        form.reset();
        gui::useSoundOutput({});
    }
    // Waits for a second of sound, and takes it.
    std::vector<std::int16_t> heardSecond() {
        std::vector<std::int16_t> pcm;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::lock_guard lock(heard.mutex);
                pcm = heard.samples;
                return pcm.size() >= 2 * 48000;
            },
            20000));
        const std::lock_guard lock(heard.mutex);
        heard.samples.clear();
        return pcm;
    }

    Heard heard;
    std::unique_ptr<gui::TForm1> form;
    gui::TStreamsWindow* window = nullptr;
    gui::SampleControls* samples = nullptr;
};

TEST_F(Samples, PlayStopAndSwitch) {
    QPushButton* first = samples->playButton(1);
    ASSERT_TRUE(first->isEnabled());
    EXPECT_FALSE(samples->playButton(6)->isEnabled());  // no stream 6 on the disc
    // The count field limits what is written, not what can be heard.
    form->editor().state().setCountText("1");
    window->mirrorState();
    EXPECT_TRUE(samples->playButton(4)->isEnabled());
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(first->text(), QStringLiteral("■"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("Остановить"));
    EXPECT_NEAR(fixtures::dominantFrequency(heardSecond(), 48000, 12000, 24000), 440, 10);

    // Another row switches the sound at once: one stream at a time.
    QTest::mouseClick(samples->playButton(2), Qt::LeftButton);
    EXPECT_EQ(first->text(), QStringLiteral("▶"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("Слушать дорожку"));
    EXPECT_EQ(samples->playButton(2)->text(), QStringLiteral("■"));
    EXPECT_EQ(heard.closed, 1);
    EXPECT_NEAR(fixtures::dominantFrequency(heardSecond(), 48000, 12000, 24000), 880, 10);

    QTest::mouseClick(samples->playButton(2), Qt::LeftButton);
    EXPECT_EQ(samples->playButton(2)->text(), QStringLiteral("▶"));
    EXPECT_EQ(samples->player()->playing(), 0);
    EXPECT_EQ(heard.opened, 2);
    EXPECT_EQ(heard.closed, 2);
}

// From the minute in the field: minute 1 is past the end of the 20-second title, which gives a
// line in the log and the button back, and no sound.
TEST_F(Samples, AMinutePastTheEndGivesALogLine) {
    samples->StartBox->setValue(1);
    QTest::mouseClick(samples->playButton(1), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return samples->player()->playing() == 0; }, 10000));
    const auto& log = form->editor().state().log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("Звуковая дорожка 1") != std::string::npos;
    }));
    // The window shows it too, not only the main window's log.
    EXPECT_TRUE(window->StatusLine->text().startsWith(QStringLiteral("Звуковая дорожка 1")))
        << window->StatusLine->text().toStdString();
    EXPECT_EQ(samples->playButton(1)->text(), QStringLiteral("▶"));
    EXPECT_TRUE(heard.samples.empty());
}

// Where the system has no sound output, as here under the offscreen platform, the buttons
// say why they do nothing.
TEST(SamplesWithoutOutput, PlayButtonsDisabledWithTheReason) {
    decoding::Decoding* decoding = gui::decoding();
    ASSERT_NE(decoding, nullptr);
    if (decoding->haveSoundOutput()) GTEST_SKIP() << "this machine has a sound output";
    gui::TForm1 form;
    form.show();
    form.editor().scan([] { return std::optional<std::string>(kFolder); });
    QTest::mouseClick(form.StreamsButton, Qt::LeftButton);
    QPushButton* play = form.StreamsWindow->Samples->playButton(1);
    // Once the decoding module has loaded.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return play->toolTip().contains(QStringLiteral("Нет устройства вывода звука")); },
        10000))
        << play->toolTip().toStdString();
    EXPECT_FALSE(play->isEnabled());
    EXPECT_TRUE(form.StreamsWindow->Samples->showButton(1)->isEnabled());
}

TEST_F(Samples, ClosingTheWindowWhilePlayingStopsTheSound) {
    QTest::mouseClick(samples->playButton(3), Qt::LeftButton);
    EXPECT_NEAR(fixtures::dominantFrequency(heardSecond(), 48000, 12000, 24000), 550, 10);
    window->close();
    EXPECT_EQ(samples->player()->playing(), 0);
    EXPECT_EQ(heard.closed, 1);
}

// The first picture of the stream, over the grey video frame at its time, at the frame's size,
// in the picture's colours at its place.
TEST_F(Samples, ShowsTheSubtitleOverItsFrame) {
    QTest::mouseClick(samples->showButton(1), Qt::LeftButton);
    gui::SubtitleView* view = samples->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 20000));
    const QImage image = view->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(image.size(), QSize(352, 288));
    auto near = [](QRgb got, QRgb want) {
        return std::abs(qRed(got) - qRed(want)) <= 8 && std::abs(qGreen(got) - qGreen(want)) <= 8 &&
               std::abs(qBlue(got) - qBlue(want)) <= 8;
    };
    // The red bar at (40, 210), the blue square at (190, 205), grey video elsewhere.
    EXPECT_TRUE(near(image.pixel(40 + 60, 200 + 20), qRgb(255, 0, 0)))
        << std::hex << image.pixel(100, 220);
    EXPECT_TRUE(near(image.pixel(40 + 165, 200 + 20), qRgb(0, 0, 255)));
    EXPECT_TRUE(near(image.pixel(20, 20), qRgb(128, 128, 128))) << std::hex << image.pixel(20, 20);
    EXPECT_TRUE(near(image.pixel(40 + 140, 200 + 20), qRgb(128, 128, 128)));
    EXPECT_TRUE(samples->showButton(1)->isEnabled());
}

}  // namespace

namespace {

// After "По умолчанию" or the arrows, a row plays the stream it shows, before any write; the
// stop button follows its stream as the rows move.
TEST_F(Samples, RowsPlayTheStreamsTheyShowInANewOrder) {
    editing::EditorState& state = form->editor().state();
    state.makeDefaultAudio(3);
    QTest::mouseClick(samples->playButton(1), Qt::LeftButton);
    EXPECT_NEAR(fixtures::dominantFrequency(heardSecond(), 48000, 12000, 24000), 550, 10);
    state.moveList(1, 2);
    samples->mirror();
    EXPECT_EQ(samples->playButton(1)->text(), QStringLiteral("▶"));
    EXPECT_EQ(samples->playButton(2)->text(), QStringLiteral("■"));
    QTest::mouseClick(samples->playButton(1), Qt::LeftButton);
    EXPECT_NEAR(fixtures::dominantFrequency(heardSecond(), 48000, 12000, 24000), 440, 10);
}

// On the 16:9 disc: the wide stream's picture, shown at the frame's display aspect, of the
// subtitle the row shows now.
TEST(WideSubtitles, ShownWideAtTheDisplayAspectInTheOrderShown) {
    gui::TForm1 form;
    form.show();
    form.editor().scan([] {
        return std::optional<std::string>(std::string(TROVIK_TONE_DISCS) + "/wide/VIDEO_TS");
    });
    QTest::mouseClick(form.StreamsButton, Qt::LeftButton);
    gui::SampleControls* samples = form.StreamsWindow->Samples;
    gui::SubtitleView* view = samples->view();
    const auto redAt = [&](int x, int y) {
        const QRgb pixel = view->image().pixel(x, y);
        return qRed(pixel) > 240 && qGreen(pixel) < 16 && qBlue(pixel) < 16;
    };
    // The red bar of the picture at (100, 480) in wide stream 0x20, (500, 480) in 0x22.
    QTest::mouseClick(samples->showButton(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 20000));
    EXPECT_EQ(view->image().size(), QSize(720, 576));
    EXPECT_EQ(view->size(), QSize(1024, 576));
    EXPECT_TRUE(redAt(100 + 60, 480 + 20));
    EXPECT_FALSE(redAt(500 + 60, 480 + 20));

    view->hide();
    form.editor().state().makeDefaultSubtitle(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return samples->showButton(1)->isEnabled(); }, 5000));
    QTest::mouseClick(samples->showButton(1), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }, 20000));
    EXPECT_TRUE(redAt(500 + 60, 480 + 20));
    EXPECT_FALSE(redAt(100 + 60, 480 + 20));
}

}  // namespace
