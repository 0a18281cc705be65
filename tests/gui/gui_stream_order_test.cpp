// The order cells of the streams window: "По умолчанию" and the up/down buttons reorder the
// streams in the state, the main window's lists follow, and the write puts the attribute
// entries and the chains' control entries in that order; undo puts them back.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QToolButton>
#include <algorithm>

#include "gui_helpers.h"
#include "main_window/Unit1.h"
#include "main_window/one_line_edit.h"
#include "streams_window/stream_order_cells.h"
#include "streams_window/streams_window.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace {

class StreamOrderWindow : public ::testing::Test {
  protected:
    // Three audio streams and two subtitles in one title set with two chains; the files are read
    // into before ahead of the scan, so undo is checked against the disc as written.
    void SetUp() override {
        fixtures::TitleSet movie;
        movie.hours = 0x01;
        movie.programChains = 2;
        movie.streams = {{"en"}, {"de"}, {"fr"}};
        movie.subtitles = {{"de"}, {"fr"}};
        disc.titleSets = {movie};
        disc.upperCase = true;
        fixtures::writeDisc(disc, folder.path());
        before = fixtures::readFolder(folder.path());
        form.show();
        form.editor().scan([this] { return std::optional<std::string>(folder.path()); });
        QTest::mouseClick(form.StreamsButton, Qt::LeftButton);
        window = form.StreamsWindow;
    }

    // k counts from 1, so mainList(1) reads the main window's first language list.
    std::string mainList(int k) const {
        return form.comboBoxes()[static_cast<std::size_t>(k - 1)]->currentText().toStdString();
    }

    fixtures::TempFolder folder;
    fixtures::Disc disc;
    fixtures::FolderFiles before;
    gui::TForm1 form;
    gui::TStreamsWindow* window = nullptr;
};

TEST_F(StreamOrderWindow, DefaultAndMovesReorderAndTheWriteFollows) {
    ASSERT_NE(window, nullptr);
    const gui::StreamOrderCells& audio = window->audioOrder();
    // Row 4 holds no stream, so it cannot become the default; the first row cannot go up and the
    // third cannot go down.
    EXPECT_FALSE(audio.defaultChoice(4)->isEnabled());
    EXPECT_FALSE(audio.upButton(1)->isEnabled());
    EXPECT_FALSE(audio.downButton(3)->isEnabled());
    const std::string english = mainList(1), german = mainList(2), french = mainList(3);

    // Making stream 3 the default moves it to the top: en de fr becomes fr en de, and the choice
    // then shows on row 1.
    QTest::mouseClick(audio.defaultChoice(3), Qt::LeftButton);
    EXPECT_TRUE(audio.defaultChoice(1)->isChecked());
    EXPECT_FALSE(audio.defaultChoice(3)->isChecked());
    EXPECT_EQ(mainList(1), french);
    EXPECT_EQ(mainList(2), english);
    EXPECT_EQ(mainList(3), german);
    EXPECT_EQ(form.Edit1->text().toStdString(), "3");
    QTest::mouseClick(audio.downButton(2), Qt::LeftButton);                    // fr de en
    QTest::mouseClick(window->subtitleOrder().downButton(1), Qt::LeftButton);  // fr de

    form.Timer1Timer();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    const fixtures::FolderFiles after = fixtures::readFolder(folder.path());
    const fixtures::Bytes& vts = after.at("VTS_01_0.IFO");
    const fixtures::Bytes& was = before.at("VTS_01_0.IFO");
    const auto entry = [](const fixtures::Bytes& b, std::size_t at, std::size_t size) {
        return fixtures::Bytes(b.begin() + static_cast<long>(at),
                               b.begin() + static_cast<long>(at + size));
    };
    // from[k−1] is the stream before the reorder that ends up as stream k: for fr de en, new 1 was
    // 3, new 2 was 2 and new 3 was 1.
    const int from[] = {3, 2, 1};
    for (int k = 1; k <= 3; ++k) {
        // Attribute entries are 8 bytes from 516, so for k = 1 bytes 516 to 523 must equal the old
        // bytes 532 to 539; in each chain the 2-byte control entries start 12 bytes in and move
        // the same way.
        EXPECT_EQ(entry(vts, 516 + 8 * (k - 1), 8), entry(was, 516 + 8 * (from[k - 1] - 1), 8));
        for (const std::uint64_t chain : fixtures::chainPositions(disc.titleSets[0])) {
            EXPECT_EQ(entry(vts, chain + 12 + 2 * (k - 1), 2),
                      entry(was, chain + 12 + 2 * (from[k - 1] - 1), 2));
        }
    }
    // The two 6-byte subtitle entries from 0x256 trade places, after the down click on subtitle 1.
    EXPECT_EQ(entry(vts, 0x256, 6), entry(was, 0x256 + 6, 6));
    EXPECT_EQ(entry(vts, 0x256 + 6, 6), entry(was, 0x256, 6));
    EXPECT_EQ(vts, after.at("VTS_01_0.BUP"));
    // That line may stand anywhere in the log; only the last line is checked by position.
    bool logged = false;
    for (const std::string& line : form.editor().state().log()) {
        logged |=
            line == "Команд выбора дорожки будет исправлено: 0 в программах, 0 в кнопках меню";
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(form.editor().state().log().back(), "Записано: порядок дорожек; порядок субтитров");
    // The disc now holds this order: the lists stay as they are, the choice is cleared.
    EXPECT_EQ(mainList(1), french);
    EXPECT_FALSE(audio.defaultChoice(1)->isChecked());

    // Undo restores every file byte for byte and the main window's lists with them.
    QTest::mouseClick(form.UndoButton, Qt::LeftButton);
    EXPECT_EQ(fixtures::readFolder(folder.path()), before);
    EXPECT_EQ(mainList(1), english);
}

}  // namespace
