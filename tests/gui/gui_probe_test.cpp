// The streams window's VOB probe on the `probe` disc (tests/media/make_probe_discs.sh): the
// rows show what ffmpeg and spumux were told to make, the counts found go into the count
// fields without a write, and a cancel stops the reading at once and leaves everything as it
// was.

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSemaphore>
#include <QTableWidget>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "gui/gui_helpers.h"
#include "main_window/Unit1.h"
#include "streams_window/probe_panel.h"
#include "streams_window/streams_window.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using gui::TStreamsWindow;

class ProbeWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::copy(std::string(TROVIK_PROBE_DISCS) + "/probe", disc, fs::copy_options::recursive);
        before = fixtures::readFolder(disc + "/VIDEO_TS");
        form.show();
        form.editor().scan([this] { return std::optional<std::string>(disc); });
        ASSERT_EQ(form.editor().state().titleSet(), 1);
        QTest::mouseClick(form.StreamsButton, Qt::LeftButton);
        window = form.StreamsWindow;
        ASSERT_NE(window, nullptr);
    }

    // Clicks "Проверить VOB" and waits for the worker to end.
    void waitForProbe() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window->Probe->running(); }, 10000));
        QCoreApplication::processEvents();
    }
    QString audioRow(int k) const {
        return window->AudioTable->item(k - 1, TStreamsWindow::kInVob)->text();
    }
    QString subtitleRow(int k) const {
        return window->SubtitleTable->item(k - 1, TStreamsWindow::kInVob)->text();
    }

    fixtures::TempFolder folder;
    std::string disc = folder.path() + "/probe";
    fixtures::FolderFiles before;
    gui::TForm1 form;
    TStreamsWindow* window = nullptr;
};

TEST_F(ProbeWindow, RowsShowWhatTheVobsHoldAndTheCountsAreTakenWithoutAWrite) {
    EXPECT_EQ(audioRow(1), QString());
    EXPECT_TRUE(window->Probe->ProbeButton->isEnabled());
    EXPECT_FALSE(window->Probe->TakeCountsButton->isEnabled());
    QTest::mouseClick(window->Probe->ProbeButton, Qt::LeftButton);
    waitForProbe();

    // 4 s of AC-3 at 96 and 192 kbit/s in packs of 2000 bytes of frames.
    EXPECT_EQ(audioRow(1), QStringLiteral("есть в VOB: 24 пакета, AC-3 2.0 48 кГц"));
    EXPECT_EQ(audioRow(2), QStringLiteral("есть в VOB: 48 пакетов, AC-3 5.1 48 кГц"));
    EXPECT_EQ(audioRow(3), QStringLiteral("нет в VOB"));
    EXPECT_EQ(subtitleRow(1), QStringLiteral("2 картинки, принудительных нет"));
    EXPECT_EQ(subtitleRow(2), QStringLiteral("2 картинки, из них 1 принудительная"));
    EXPECT_EQ(window->Probe->ProbeProgress->value(), 1000);
    EXPECT_EQ(window->Probe->UndeclaredLines->text(), QString());

    editing::EditorState& state = form.editor().state();
    state.setCountText("1");
    state.setSubtitleCountText("0");
    QTest::mouseClick(window->Probe->TakeCountsButton, Qt::LeftButton);
    EXPECT_EQ(state.countText(), "2");
    EXPECT_EQ(state.subtitleCountText(), "2");
    EXPECT_TRUE(state.list(2).enabled);  // the count rule ran
    EXPECT_EQ(fixtures::readFolder(disc + "/VIDEO_TS"), before);
}

// The findings move with their streams when the rows are put in a new order.
TEST_F(ProbeWindow, RowsKeepTheirStreamsFindingsInANewOrder) {
    QTest::mouseClick(window->Probe->ProbeButton, Qt::LeftButton);
    waitForProbe();
    editing::EditorState& state = form.editor().state();
    state.makeDefaultAudio(2);
    state.makeDefaultSubtitle(2);
    window->mirrorState();
    EXPECT_EQ(audioRow(1), QStringLiteral("есть в VOB: 48 пакетов, AC-3 5.1 48 кГц"));
    EXPECT_EQ(audioRow(2), QStringLiteral("есть в VOB: 24 пакета, AC-3 2.0 48 кГц"));
    EXPECT_EQ(subtitleRow(1), QStringLiteral("2 картинки, из них 1 принудительная"));
}

TEST_F(ProbeWindow, AWriteThatDropsAStreamWithPacketsSaysSo) {
    QTest::mouseClick(window->Probe->ProbeButton, Qt::LeftButton);
    waitForProbe();
    form.editor().state().setCountText("1");
    QString question;
    {
        const auto keep = fixtures::answerQuestion(question, "KeepStreamsButton");
        QTest::mouseClick(window->WriteButton, Qt::LeftButton);
    }
    EXPECT_TRUE(question.contains(QStringLiteral("звуковая дорожка № 2 (Немецкий, AC-3") +
                                  QStringLiteral(", 6 кан., 48 кГц): ") + audioRow(2)))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Проверка VOB нашла в файлах фильма пакеты")));
    EXPECT_EQ(fixtures::readFolder(disc + "/VIDEO_TS"), before);
}

TEST_F(ProbeWindow, AnUndeclaredStreamGetsALineOfItsOwn) {
    // The title set now declares one audio stream, and no chain plays the second.
    const std::string ifo = disc + "/VIDEO_TS/VTS_01_0.IFO";
    fixtures::Bytes bytes = fixtures::readFile(ifo);
    bytes[0x203] = 1;
    const std::size_t table =
        2048 * ((bytes[0xCC] << 24) | (bytes[0xCD] << 16) | (bytes[0xCE] << 8) | bytes[0xCF]);
    const std::size_t chain = table + ((bytes[table + 12] << 24) | (bytes[table + 13] << 16) |
                                       (bytes[table + 14] << 8) | bytes[table + 15]);
    bytes[chain + 0x0E] = bytes[chain + 0x0F] = 0;
    for (const char* name : {"IFO", "BUP"}) {
        std::ofstream(disc + "/VIDEO_TS/VTS_01_0." + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    form.editor().scan([this] { return std::optional<std::string>(disc); });
    QTest::mouseClick(window->Probe->ProbeButton, Qt::LeftButton);
    waitForProbe();
    EXPECT_EQ(
        window->Probe->UndeclaredLines->text(),
        QStringLiteral("Поток VOB 0x81, не объявлен: есть в VOB: 48 пакетов, AC-3 5.1 48 кГц"));
}

TEST_F(ProbeWindow, CancelStopsTheReadingAtOnceAndLeavesTheListsAsTheyWere) {
    // Set 1's VOB made 64 times as long: its packs over and over.
    const std::string vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
    const fixtures::Bytes packs = fixtures::readFile(vob);
    {
        std::ofstream out(vob, std::ios::binary | std::ios::app);
        for (int i = 1; i < 64; ++i) {
            out.write(reinterpret_cast<const char*>(packs.data()),
                      static_cast<std::streamsize>(packs.size()));
        }
    }
    editing::EditorState& state = form.editor().state();
    const auto lists = state.lists();
    const auto subtitles = state.subtitles();
    const std::string count = state.countText();

    // The worker is held after its first read until the cancel has been clicked.
    QSemaphore firstRead, cancelled;
    std::atomic<int> reads{0};
    window->Probe->afterRead = [&](std::uint64_t) {
        if (reads++ == 0) {
            firstRead.release();
            cancelled.acquire();
        }
    };
    QTest::mouseClick(window->Probe->ProbeButton, Qt::LeftButton);
    ASSERT_TRUE(firstRead.tryAcquire(1, 10000));
    QTest::mouseClick(window->Probe->CancelProbeButton, Qt::LeftButton);
    EXPECT_EQ(window->Probe->ProbeStatus->text(), QStringLiteral("Проверка отменена"));
    EXPECT_TRUE(window->Probe->ProbeButton->isEnabled());
    cancelled.release();
    waitForProbe();

    EXPECT_EQ(reads, 1);  // not one read after the cancel
    // One run of 128 KiB of the 64 × 194 KiB.
    EXPECT_EQ(window->Probe->ProbeStatus->text(),
              QStringLiteral("Проверка отменена: Прочитано 0,1 МБ из 12,1 МБ"));
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(audioRow(k), QString()) << k;
    EXPECT_EQ(subtitleRow(1), QString());
    EXPECT_EQ(state.lists(), lists);
    EXPECT_EQ(state.subtitles(), subtitles);
    EXPECT_EQ(state.countText(), count);
    EXPECT_FALSE(window->Probe->TakeCountsButton->isEnabled());
}

}  // namespace
