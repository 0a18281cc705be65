/*
 * Tests the streams window through the main window of a scanned test disc with one title set, two
 * program chains, two audio streams and two subtitles. Each test scans, opens the window with the
 * main window's button and drives its cells; writes go through the main window's write button,
 * with a scripted answer wherever the write asks whether to drop a stream. An Expected value is
 * read before a change, patched at the bytes the test predicts, and then compared with all four
 * information files. The window's placement beside the main window is also checked directly on
 * besideFrame.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "application/form_layout.h"
#include "folder_dialog/folder_dialog.h"
#include "gui/gui_helpers.h"
#include "main_window/Unit1.h"
#include "main_window/language_combo.h"
#include "main_window/one_line_edit.h"
#include "playback/sample_controls.h"
#include "playback/subtitle_view.h"
#include "streams_window/stream_order_cells.h"
#include "streams_window/streams_window.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace {

using fixtures::Bytes;
using gui::TStreamsWindow;

// The four files of a write, as a test expects them: a change at byte p of the title set file
// is made in its Video Manager copy too.
struct Expected {
    // Title set 1's information file as read before the write; the test patches it into what the
    // write should leave.
    Bytes vts;
    // The Video Manager file as read before the write; put and zero patch it in step with vts.
    Bytes vmg;
    // Where title set 1's record starts in the Video Manager file; the offsets into vmg are
    // counted from it.
    std::uint64_t record;

    // Title-set byte p is copied to vmg at record + 8 + (p − 256), so p must be at least 256; for
    // example 0x256 (598) lands at record + 350.
    void put(std::uint64_t p, std::initializer_list<std::uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), vts.begin() + static_cast<long>(p));
        std::copy(bytes.begin(), bytes.end(),
                  vmg.begin() + static_cast<long>(record + 8 + p - 256));
    }
    // Clears the half-open range [from, to) in both files, with the same shift into vmg as put
    // uses.
    void zero(std::uint64_t from, std::uint64_t to) {
        std::fill(vts.begin() + static_cast<long>(from), vts.begin() + static_cast<long>(to), 0);
        std::fill(vmg.begin() + static_cast<long>(record + 8 + from - 256),
                  vmg.begin() + static_cast<long>(record + 8 + to - 256), 0);
    }
};

class StreamsWindow : public ::testing::Test {
  protected:
    // A fresh disc is written for each test; no scan is done here, so a test can first see the
    // window before any folder is chosen.
    void SetUp() override {
        fixtures::TitleSet movie;
        movie.hours = 0x01;
        movie.programChains = 2;
        // Audio 2 in DTS; subtitle 1 with a code but its language type "not specified".
        movie.streams = {{"en"}, {"de", 0xC4}};
        movie.subtitles = {{"de", 0x00}, {"fr"}};
        disc.titleSets = {movie};
        disc.upperCase = true;
        fixtures::writeDisc(disc, folder.path());
        form.show();
    }

    void scan() {
        form.editor().scan([this] { return std::optional<std::string>(folder.path()); });
    }
    // The first click makes the window and later clicks show the same one again, so the reference
    // stays valid for the whole test.
    TStreamsWindow& open() {
        QTest::mouseClick(form.StreamsButton, Qt::LeftButton);
        EXPECT_NE(form.StreamsWindow, nullptr);
        return *form.StreamsWindow;
    }
    // The timer handler is called by hand, without waiting for the timer, so its work is done
    // before the write button is clicked.
    void write() {
        form.Timer1Timer();
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    }
    // A write that loses a stream, confirmed.
    void writeLosing() {
        // The question's text is captured but not checked; confirm stays alive until the write has
        // returned.
        QString question;
        const auto confirm = fixtures::answerQuestion(question, "WriteAnywayButton");
        write();
    }

    // Both files are read from the disc as it is now, so call this before the change under test.
    Expected expected() const {
        return {fixtures::readFile(folder.file("VTS_01_0.IFO")),
                fixtures::readFile(folder.file("VIDEO_TS.IFO")),
                fixtures::attributeRecord(disc, 1)};
    }
    void expectFiles(const Expected& want) const {
        expectFile("VTS_01_0.IFO", want.vts);
        // Every write must leave each backup equal to its information file.
        expectFile("VTS_01_0.BUP", want.vts);
        expectFile("VIDEO_TS.IFO", want.vmg);
        expectFile("VIDEO_TS.BUP", want.vmg);
    }
    // The whole file; a failure names the bytes that differ.
    void expectFile(const std::string& name, const Bytes& want) const {
        const Bytes got = fixtures::readFile(folder.file(name));
        // Sizes must match before the loop, since it indexes want with positions taken from got.
        ASSERT_EQ(got.size(), want.size()) << name;
        std::string differ;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (got[i] != want[i]) {
                // A failure lists each differing byte as position:found/expected, for example "
                // 600:0/106".
                differ += " " + std::to_string(i) + ":" + std::to_string(got[i]) + "/" +
                          std::to_string(want[i]);
            }
        }
        EXPECT_EQ(differ, "") << name << " (position:found/expected)";
    }

    fixtures::Disc disc;
    fixtures::TempFolder folder;
    gui::TForm1 form;
};

QString cell(const QTableWidget* table, int k, int column) {
    // k counts from 1 like the window's rows, but QTableWidget rows count from 0.
    return table->item(k - 1, column)->text();
}

// Picks the item a user sees as `text`, as a click on it would.
void choose(QComboBox* combo, const QString& text) {
    gui::fillLanguageList(combo);  // a no-op on a purpose list
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // it is emitted here to reach the same handler a click would.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

TEST_F(StreamsWindow, ButtonOpensOneWindowAndTheMainWindowKeepsItsLayout) {
    EXPECT_EQ(form.StreamsButton->parentWidget(), form.GroupBox1);
    EXPECT_EQ(form.StreamsButton->geometry(), QRect(231, 52, 134, 18));
    EXPECT_EQ(form.StreamsButton->text(), QStringLiteral("&Дорожки и субтитры…"));
    EXPECT_FALSE(form.StreamsButton->geometry().intersects(form.TitleSetBox->geometry()));
    EXPECT_FALSE(form.StreamsButton->geometry().intersects(form.GroupBox3->geometry()));
    EXPECT_EQ(form.size(), QSize(746, 432));
    // Nothing to show before a scan.
    EXPECT_FALSE(form.StreamsButton->isEnabled());
    EXPECT_TRUE(form.StreamsButton->toolTip().startsWith(QStringLiteral("Сначала укажите папку")));
    QTest::mouseClick(form.StreamsButton, Qt::LeftButton);
    EXPECT_EQ(form.StreamsWindow, nullptr);  // made on first use

    scan();
    TStreamsWindow& window = open();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isWindow());
    // An ordinary window: no child of the main window, which can come in front of it.
    EXPECT_EQ(window.parentWidget(), nullptr);
    EXPECT_EQ(window.windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Дорожки и субтитры"));
    // The tables always hold 8 audio rows and 32 subtitle rows, whatever the title set has; rows
    // without a stream are disabled or hidden.
    EXPECT_EQ(window.AudioTable->rowCount(), 8);
    EXPECT_EQ(window.SubtitleTable->rowCount(), 32);
    EXPECT_EQ(window.AudioTable->horizontalHeaderItem(TStreamsWindow::kPurpose)->text(),
              QStringLiteral("Назначение"));

    // It fits the screen, can be resized, and scrolls what does not fit.
    const QRect room = window.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(window.frameGeometry()))
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    EXPECT_LT(window.minimumWidth(), window.maximumWidth());
    EXPECT_LT(window.minimumHeight(), window.maximumHeight());
    if (window.Content->width() > room.width()) {
        EXPECT_GT(window.Scroll->horizontalScrollBar()->maximum(), 0);
    }
    // At its minimum size the content no longer fits, so the vertical scroll bar has a range while
    // the two buttons stay visible.
    window.resize(window.minimumSize());
    EXPECT_GT(window.Scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_TRUE(window.CloseButton->isVisible());
    EXPECT_TRUE(window.WriteButton->isVisible());

    window.CloseButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(form.isVisible());
    // Reopening after Close returns the very same window object.
    EXPECT_EQ(&open(), &window);
    EXPECT_TRUE(window.isVisible());
    // Tab goes row by row, left to right.
    const std::vector<QWidget*> expected = {window.audioLanguage(1),
                                            window.audioPurpose(1),
                                            window.audioOrder().defaultChoice(1),
                                            window.audioOrder().upButton(1),
                                            window.audioOrder().downButton(1),
                                            window.Samples->playButton(1),
                                            window.audioLanguage(2)};
    std::vector<QWidget*> order{expected.front()};
    // Widgets outside the expected list are skipped, so only the relative order of these seven in
    // the focus chain is checked.
    for (QWidget* widget = expected.front(); order.size() < expected.size();) {
        widget = widget->nextInFocusChain();
        if (std::find(expected.begin(), expected.end(), widget) != expected.end()) {
            order.push_back(widget);
        }
    }
    EXPECT_EQ(order, expected);
    // Escape closes it as it closes a dialog.
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

TEST(StreamsWindowPlace, BesideTheMainWindowWhereTheScreenHasRoom) {
    struct Case {
        const char* name;
        QRect room;
        QRect main;
        QSize client;
        QRect placed;
    };
    // The frame adds 2 pixels of width and 30 of height, so a 1110×697 client needs 1112×727 on
    // the screen.
    const QSize frame(2, 30);
    // Right: the main window ends at 300 + 748 = 1048 and 1048 + 1112 = 2160 fits in 2560. Left
    // only: 1918 + 1112 passes 1920, so x = 1170 − 1112 = 58. No room: 1390 wide passes 1366, so
    // the frame is clipped to the screen. Kept on the screen: 400 + 530 passes 738, so y becomes
    // 738 − 530 = 208.
    const Case cases[] = {
        {"room on the right",
         {0, 0, 2560, 1440},
         {300, 504, 748, 462},
         {1110, 697},
         {1048, 504, 1112, 727}},
        {"room on the left only",
         {0, 0, 1920, 1080},
         {1170, 300, 748, 462},
         {1110, 697},
         {58, 300, 1112, 727}},
        // 1366×768 at 120 dpi: no room beside; against the edge, no larger than the screen.
        {"no room", {0, 0, 1366, 738}, {310, 153, 748, 462}, {1388, 871}, {0, 0, 1366, 738}},
        {"kept on the screen",
         {0, 0, 1366, 738},
         {0, 400, 300, 300},
         {1000, 500},
         {300, 208, 1002, 530}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gui::besideFrame(c.room, c.main, c.client, frame), c.placed);
    }
}

TEST_F(StreamsWindow, HasItsOwnStatusLineAndWriteButton) {
    scan();
    TStreamsWindow& window = open();
    // A line appended to the shared log shows at once in the window's own status line.
    form.editor().state().appendLog("пакетов этой дорожки с этого места нет");
    EXPECT_EQ(window.StatusLine->text(), QStringLiteral("пакетов этой дорожки с этого места нет"));
    EXPECT_TRUE(window.WriteButton->isEnabled());

    // Its write button is the main window's: the same question, the same write, the same line.
    Expected want = expected();
    window.SubtitleCountBox->setValue(1);
    QString question;
    {
        const auto keep = fixtures::answerQuestion(question, "KeepStreamsButton");
        QTest::mouseClick(window.WriteButton, Qt::LeftButton);
    }
    EXPECT_TRUE(question.contains(QStringLiteral("субтитры № 2 (Французский")))
        << question.toStdString();
    expectFiles(want);
    {
        // The same click, answered the other way, writes and reports in the status line.
        const auto write = fixtures::answerQuestion(question, "WriteAnywayButton");
        QTest::mouseClick(window.WriteButton, Qt::LeftButton);
    }
    EXPECT_EQ(window.StatusLine->text(), QStringLiteral("Записано: число субтитров 1"));
    EXPECT_NE(fixtures::readFile(folder.file("VTS_01_0.IFO")), want.vts);
}

TEST_F(StreamsWindow, ACancelledFolderChoiceShowsTheResetListsAndTheWriteSaysWhy) {
    scan();
    TStreamsWindow& window = open();
    // Every folder dialog this test opens is rejected at once, as if the user had cancelled it.
    const fixtures::WhenModal<gui::TFolderDialog> cancel(
        [](gui::TFolderDialog* dialog) { dialog->reject(); });
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(window.StatusLine->text(),
              QStringLiteral("Выбор папки отменён, списки сброшены: укажите папку ещё раз"));
    // After the cancel the lists are reset and locked until another folder is chosen.
    EXPECT_FALSE(window.audioLanguage(1)->isEnabled());
    EXPECT_FALSE(window.SubtitleCountBox->isEnabled());
    fixtures::SeenBox seen;
    {
        const auto answer = fixtures::answerBox(seen);
        QTest::mouseClick(window.WriteButton, Qt::LeftButton);
    }
    // The write refuses with that message plus a final full stop.
    EXPECT_EQ(seen.text, QString::fromUtf8(gui::kRefuseChoiceCancelled) + QLatin1Char('.'));
}

TEST_F(StreamsWindow, ThePictureGoesWithItsWindow) {
    scan();
    TStreamsWindow& window = open();
    QWidget* view = window.Samples->view();
    // The picture view is its own window; after show it must sit over the streams window.
    view->resize(360, 288);
    view->show();
    // Placed over its window, not at the screen's corner.
    EXPECT_TRUE(window.frameGeometry().contains(view->frameGeometry().center()));
    // Closing the streams window hides the view too.
    window.close();
    EXPECT_FALSE(view->isVisible());

    // Escape closes it as well.
    open();
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    // Escape in the view closes only the view, not the window under it.
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(window.isVisible());
}

TEST_F(StreamsWindow, ShowsTheScannedStreamsAndFollowsTheState) {
    scan();
    TStreamsWindow& window = open();
    // A second scan while the window is open must update its cells without reopening.
    scan();  // a scan reaches the open window
    const QTableWidget* audio = window.AudioTable;
    EXPECT_EQ(window.audioLanguage(1)->currentText(), QStringLiteral("Английский"));
    EXPECT_EQ(window.audioLanguage(2)->currentText(), QStringLiteral("Немецкий"));
    EXPECT_EQ(cell(audio, 1, TStreamsWindow::kFormat), QStringLiteral("AC-3, 2 кан., 48 кГц"));
    EXPECT_EQ(cell(audio, 2, TStreamsWindow::kFormat), QStringLiteral("DTS, 3 кан., 48 кГц"));
    // Row 3 has no stream: a dash for the format, no for availability, and its language list
    // disabled.
    EXPECT_EQ(cell(audio, 3, TStreamsWindow::kFormat), QStringLiteral("—"));
    EXPECT_EQ(cell(audio, 2, TStreamsWindow::kAvailable), QStringLiteral("да"));
    EXPECT_EQ(cell(audio, 3, TStreamsWindow::kAvailable), QStringLiteral("нет"));
    EXPECT_TRUE(window.audioLanguage(2)->isEnabled());
    EXPECT_FALSE(window.audioLanguage(3)->isEnabled());
    EXPECT_EQ(window.audioPurpose(1)->currentText(), QStringLiteral("Не указано"));

    const QTableWidget* subtitles = window.SubtitleTable;
    EXPECT_EQ(window.subtitleLanguage(1)->currentText(), QStringLiteral("Немецкий"));
    EXPECT_EQ(window.subtitleLanguage(2)->currentText(), QStringLiteral("Французский"));
    // The builder's entries carry code extension 1.
    EXPECT_EQ(window.subtitlePurpose(2)->currentText(), QStringLiteral("Обычные"));
    EXPECT_EQ(cell(subtitles, 1, TStreamsWindow::kFormat), QStringLiteral("2-битные"));
    EXPECT_EQ(cell(subtitles, 2, TStreamsWindow::kAvailable), QStringLiteral("да"));
    // Hidden rows count from 0 here: row 1 is subtitle 2, shown, and row 2 is subtitle 3, hidden.
    EXPECT_FALSE(subtitles->isRowHidden(1));
    EXPECT_TRUE(subtitles->isRowHidden(2));  // the title set has two
    EXPECT_TRUE(window.SubtitleCountBox->isEnabled());
    EXPECT_EQ(window.SubtitleCountBox->value(), 2);

    // The main window's count field and the window's count box reach the lists here.
    form.Edit1->selectAll();
    // Typing a count of 1 into the main window's field reaches the window at once: audio 2 is
    // locked.
    QTest::keyClicks(form.Edit1, QStringLiteral("1"));
    EXPECT_FALSE(window.audioLanguage(2)->isEnabled());
    // The count box writes through to the shared state, as the subtitleCountText check shows.
    window.SubtitleCountBox->setValue(1);
    EXPECT_EQ(form.editor().state().subtitleCountText(), "1");
    EXPECT_FALSE(window.subtitleLanguage(2)->isEnabled());
    EXPECT_FALSE(subtitles->isRowHidden(1));  // still there, to be counted back in
    // Raising the count to 3 unlocks row 3, which has no code yet.
    window.SubtitleCountBox->setValue(3);
    EXPECT_TRUE(window.subtitleLanguage(3)->isEnabled());
    EXPECT_EQ(window.subtitleLanguage(3)->currentText(), QStringLiteral("Не задан"));

    // A language chosen in the main window shows here, also in a window that was hidden.
    window.close();
    // Changed while the window was hidden; reopening must show the new language.
    form.ComboBox1->setCurrentIndex(1);
    emit form.ComboBox1->activated(1);
    open();
    EXPECT_EQ(window.audioLanguage(1)->currentText(), QStringLiteral("Русский"));
}

// After a write that drops audio stream 2, its row shows as a stream beyond the count does
// after a scan of the written disc: no language, no format, played by no chain.
TEST_F(StreamsWindow, AStreamTheWriteDroppedShowsAsAfterAScan) {
    scan();
    TStreamsWindow& window = open();
    // Lowering the count to 1 still leaves audio 2's language shown until the write.
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, QStringLiteral("1"));
    EXPECT_EQ(window.audioLanguage(2)->currentText(), QStringLiteral("Немецкий"));
    writeLosing();
    // The row's three cells plus the main window's list for audio 2, which must agree with them.
    const auto row = [&] {
        return std::vector<QString>{window.audioLanguage(2)->currentText(),
                                    cell(window.AudioTable, 2, TStreamsWindow::kFormat),
                                    cell(window.AudioTable, 2, TStreamsWindow::kAvailable),
                                    form.ComboBox2->currentText()};
    };
    const std::vector<QString> dropped = {QStringLiteral("Не задан"), QStringLiteral("—"),
                                          QStringLiteral("нет"), QStringLiteral("Не задан")};
    EXPECT_EQ(row(), dropped);
    EXPECT_FALSE(window.audioLanguage(2)->isEnabled());
    // A rescan of the written disc must show the same row, so what the write leaves equals what a
    // scan finds.
    scan();
    EXPECT_EQ(row(), dropped);
}

TEST_F(StreamsWindow, WritesLanguagesAndPurposesChosenThere) {
    scan();
    TStreamsWindow& window = open();
    Expected want = expected();
    // Three choices made in the window; the shared state gets the code, while the main window's
    // list for audio 1 keeps its language.
    choose(window.subtitleLanguage(1), QStringLiteral("Японский"));
    choose(window.subtitlePurpose(2), QStringLiteral("Принудительные"));
    choose(window.audioPurpose(1), QStringLiteral("Комментарии режиссёра"));
    EXPECT_EQ(form.editor().state().subtitle(1).code, "ja");
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Английский"));
    write();

    // Subtitle entries are 6 bytes from 0x256, so subtitle 2 starts at 0x25C; audio entries start
    // at 516.
    const std::uint64_t subtitle1 = 0x256, subtitle2 = 0x25C, audio1 = 516;
    want.put(subtitle1, {0x01, 0x51, 'j', 'a'});  // language type set with the code
    want.put(subtitle2 + 5, {9});
    want.put(audio1 + 5, {3});
    want.zero(0x256 + 6 * 2, 0x256 + 6 * 32);  // entries beyond the count were background
    expectFiles(want);
}

TEST_F(StreamsWindow, RemovedSubtitleLeavesTheTablesAndEveryChain) {
    scan();
    TStreamsWindow& window = open();
    Expected want = expected();
    // Lowering the subtitle count to 1 and confirming the loss must rewrite the tables and every
    // chain.
    window.SubtitleCountBox->setValue(1);
    writeLosing();

    // The two bytes just before the first subtitle entry take 0 and 1.
    want.put(0x254, {0, 1});
    want.put(0x256, {0x01});  // the code it keeps is written, with its language type
    // Entries 2 to 32 are cleared, 6 bytes each from 0x256 + 6 up to 0x256 + 192.
    want.zero(0x256 + 6, 0x256 + 6 * 32);
    // In each chain of the title set the four bytes from 0x1C + 4 to 0x1C + 8 are cleared.
    for (const std::uint64_t chain : fixtures::chainPositions(disc.titleSets[0])) {
        std::fill(want.vts.begin() + static_cast<long>(chain + 0x1C + 4),
                  want.vts.begin() + static_cast<long>(chain + 0x1C + 8), 0);
    }
    expectFiles(want);
}

}  // namespace
