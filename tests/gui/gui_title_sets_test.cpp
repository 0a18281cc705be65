// The main window's title-set list and undo button, on the real widgets.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "Unit1.h"
#include "application_title.h"
#include "support/disc_builder.h"
#include "one_line_edit.h"
#include "support/temp_folder.h"

namespace {

using fixtures::Bytes;

class TitleSetsAndUndo : public ::testing::Test {
  protected:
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

    Bytes files() const { return fixtures::titleSetOneFiles(folder.path()); }

    fixtures::TempFolder folder;
    gui::TForm1 form;
};

TEST_F(TitleSetsAndUndo, TheListShowsEveryTitleSetAndLoadsTheChosenOne) {
    QComboBox* list = form.TitleSetBox;
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(0), QStringLiteral("VTS 01 — 0:20:00"));
    EXPECT_EQ(list->itemText(1), QStringLiteral("VTS 02 — 1:45:00 (фильм)"));
    EXPECT_EQ(list->currentIndex(), 1);
    EXPECT_TRUE(form.ComboBox1->isEnabled());
    EXPECT_FALSE(form.ComboBox2->isEnabled());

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
    form.editor().state().setCountText("1");
    form.Timer1Timer();
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    ASSERT_NE(files(), before);

    ASSERT_TRUE(form.UndoButton->isEnabled());
    QTest::mouseClick(form.UndoButton, Qt::LeftButton);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')).last(),
              QStringLiteral("Последняя запись отменена: файлы диска восстановлены"));
}

TEST(ApplicationTitle, IsTheFileNameUpToItsFirstPointInLowerCaseAfterTheFirst) {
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
