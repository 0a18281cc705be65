// The main window's title-set list and undo button, on the real widgets.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include "application/application_title.h"
#include "main_window/Unit1.h"
#include "main_window/one_line_edit.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace {

using fixtures::Bytes;

class TitleSetsAndUndo : public ::testing::Test {
  protected:
    // Set 1 is the 20-minute bonus with two streams and set 2 the 1:45 film with one; discWith
    // numbers them in this order.
    void SetUp() override {
        fixtures::TitleSet bonus;
        bonus.minutes = 0x20;
        bonus.streams = {{"de"}, {"fr"}};
        fixtures::TitleSet movie;
        movie.hours = 0x01;
        movie.minutes = 0x45;
        movie.streams = {{"ru"}};
        fixtures::Disc disc = fixtures::discWith({bonus, movie});
        disc.upperCase = true;
        fixtures::writeDisc(disc, folder.path());
        form.show();
        form.editor().scan([this] { return std::optional<std::string>(folder.path()); });
    }

    // Only title set 1's files are compared, so a write and its undo are checked where they act.
    Bytes files() const { return fixtures::titleSetOneFiles(folder.path()); }

    fixtures::TempFolder folder;
    gui::TForm1 form;
};

TEST_F(TitleSetsAndUndo, TheListShowsEveryTitleSetAndLoadsTheChosenOne) {
    QComboBox* list = form.TitleSetBox;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("VTS 01 — 0:20:00"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("VTS 02 — 1:45:00 (фильм)"));
    // After the scan set 2, the one labelled as the film, is chosen; having one stream, its second
    // list is disabled.
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(form.ComboBox1->isEnabled());
    EXPECT_FALSE(form.ComboBox2->isEnabled());

    // activated is emitted by hand, since setCurrentIndex alone does not send it, and the chosen
    // set's streams are loaded: count 2, second list enabled.
    list->setCurrentIndex(0);
    emit list->activated(0);
    EXPECT_EQ(form.editor().state().titleSet(), 1);
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("2"));
    EXPECT_TRUE(form.ComboBox2->isEnabled());
    EXPECT_EQ(form.ComboBox2->currentText(), QStringLiteral("Французский"));
    // The controls of the window keep their places.
    EXPECT_EQ(form.BitBtn1->geometry(), QRect(13, 26, 352, 25));
    EXPECT_EQ(form.size(), QSize(746, 432));
}

TEST_F(TitleSetsAndUndo, UndoPutsBackWhatTheLastWriteChanged) {
    form.TitleSetBox->setCurrentIndex(0);
    emit form.TitleSetBox->activated(0);
    const Bytes before = files();
    // Nothing written on this disc yet: nothing to undo, and the button says so.
    EXPECT_FALSE(form.UndoButton->isEnabled());
    EXPECT_EQ(form.UndoButton->toolTip(),
              QStringLiteral("Для этого диска нет записей, которые можно отменить"));
    // Changes stream 1's code in the shared state; the write below then has a change to make.
    form.editor().state().selectCode(1, "fr");
    form.Timer1Timer();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    ASSERT_NE(files(), before);

    ASSERT_TRUE(form.UndoButton->isEnabled());
    // Once a write is made, the tooltip names the files the undo would put back.
    EXPECT_TRUE(form.UndoButton->toolTip().contains(QStringLiteral("VTS_01_0.IFO")))
        << form.UndoButton->toolTip().toStdString();
    QTest::mouseClick(form.UndoButton, Qt::LeftButton);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')).last(),
              QStringLiteral("Последняя запись отменена: файлы диска восстановлены"));
    EXPECT_FALSE(form.UndoButton->isEnabled());  // that was the only write
}

// A copy without title set 1's files: the list shows it, unavailable, and the log says so; a
// stored code of bytes that are no letters shows as an item of its own.
TEST(TitleSets, PartialCopyAndCodeBytesInTheWindow) {
    fixtures::TempFolder folder;
    fixtures::TitleSet bonus;
    bonus.minutes = 0x20;
    fixtures::TitleSet movie;
    movie.hours = 0x01;
    // Stream 1's code is two bytes that are no letters; the list is expected to show them as their
    // hex values.
    movie.streams = {{"\xff\xff"}, {"de"}};
    fixtures::Disc disc = fixtures::discWith({bonus, movie});
    disc.upperCase = true;
    fixtures::writeDisc(disc, folder.path());
    // Both of title set 1's files are removed, so the scan finds that set without files.
    QFile::remove(QString::fromStdString(folder.file("VTS_01_0.IFO")));
    QFile::remove(QString::fromStdString(folder.file("VTS_01_0.BUP")));
    gui::TForm1 form;
    form.show();
    form.editor().scan([&] { return std::optional<std::string>(folder.path()); });

    QComboBox* list = form.TitleSetBox;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("VTS 01 — нет файлов"));
    const auto* items = qobject_cast<QStandardItemModel*>(list->model());
    ASSERT_NE(items, nullptr);
    // The entry for the set without files stays in the list but cannot be chosen, and set 2 is
    // chosen instead.
    EXPECT_FALSE(items->item(0)->isEnabled());
    EXPECT_TRUE(items->item(1)->isEnabled());
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(
        form.Memo1->toPlainText().contains(QStringLiteral("VTS set 01: файлов нет, пропущен")));

    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("код ff ff"));
    EXPECT_EQ(form.ComboBox2->currentText(), QStringLiteral("Немецкий"));
    // Choosing a language replaces the bytes' item; "Не задан" brings it back, as the write
    // would keep the bytes.
    form.editor().state().selectCode(1, "ru");
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("Русский"));
    EXPECT_EQ(form.ComboBox1->findText(QStringLiteral("код ff ff")), -1);
    // An empty code stands for no language, and the bytes' own item comes back.
    form.editor().state().selectCode(1, "");
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("код ff ff"));
}

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstPointInLowerCaseAfterTheFirst) {
    // Letters after the first are lowered only when the whole name is upper case, as "trovik" and
    // "Trovik.v1" stay as they are; points in folder names do not count, as "/a.b/c" gives "c".
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/trovik", "trovik"},
        {"/opt/TROVIK.EXE", "Trovik"},
        {"build/src/Trovik.v1.bin", "Trovik"},
        {"trovik-cli", "trovik-cli"},
        {"/a.b/c", "c"},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(gui::applicationTitle(path), title);
}

}  // namespace
