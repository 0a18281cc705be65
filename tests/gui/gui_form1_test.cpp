/*
 * Tests of the main window TForm1, driven through its widgets against a fixture disc in a fresh
 * temporary folder. Each test's fixture writes one title set with three audio streams and shows
 * the form; tests then choose folders through BitBtn1, answer modal dialogs, questions and message
 * boxes with scoped fixture objects, and check the log, the lists, the files on disc and the focus
 * chain. Timer1Timer and Timer2Timer are called directly, so state that follows the timers, such
 * as whether BitBtn2 is enabled or BitBtn1's caption colour, is checked at known moments. The
 * answering objects must exist before the action that raises the dialog, which is why each is
 * built in a block around that action.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "application/TApplication.h"
#include "folder_dialog/BrwsFldr.h"
#include "folder_dialog/folder_dialog.h"
#include "gui/gui_helpers.h"
#include "main_window/Unit1.h"
#include "main_window/Unit2.h"
#include "main_window/one_line_edit.h"
#include "support/disc_builder.h"
#include "support/read_only_mount.h"
#include "support/temp_folder.h"

namespace {

using fixtures::Bytes;
using gui::TForm1;

// Reads the ButtonText role of the button's palette; the blinking test compares it with red and
// black.
QColor captionColour(const QPushButton* button) {
    return button->palette().color(QPalette::ButtonText);
}

// Gives each test a disc folder and a shown form; folder is declared before form, so it is built
// first and destroyed last.
class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        fixtures::Disc disc;
        fixtures::TitleSet movie;
        // The log after a scan prints these as "01 ч, 45 м".
        movie.hours = 0x01;
        movie.minutes = 0x45;
        // Three streams: after a scan Edit1 reads "3" and the first three lists are enabled, which
        // is "11100000".
        movie.streams = {{"ru"}, {"de"}, {"en"}};
        disc.titleSets = {movie};
        // Later tests name the disc files in upper case, such as VTS_01_0.IFO.
        disc.upperCase = true;
        fixtures::writeDisc(disc, folder.path());
        form.show();
    }

    // A click on the folder button, the dialog answered with `path` (or cancelled when empty).
    void chooseFolder(const std::string& folderPath) {
        const QString path = QString::fromStdString(folderPath);
        // The answer is registered before the click below opens the dialog and stays alive until
        // this method returns; an empty path rejects the dialog instead of selecting.
        const fixtures::WhenModal<gui::TFolderDialog> answer([path](gui::TFolderDialog* dialog) {
            if (path.isEmpty()) {
                dialog->reject();
                return;
            }
            dialog->select(path);
            // The OK button is found by its object name, so renaming it breaks every test that
            // chooses a folder.
            dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    }

    // One character per list, in comboBoxes() order: '1' if enabled, else '0'; for example,
    // "11000000" means only the first two lists are enabled.
    std::string enabledCombos() const {
        std::string flags;
        for (const QComboBox* combo : form.comboBoxes()) flags += combo->isEnabled() ? '1' : '0';
        return flags;
    }

    fixtures::TempFolder folder;
    TForm1 form;
};

TEST_F(MainWindow, ShowsTheDesignedWindow) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Trovik / Простейший редактор ДВД. Версия 1.0"));
    EXPECT_EQ(form.size(), QSize(746, 432));
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_FALSE(form.windowFlags() &
                 (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    // The designed layout: each control's parent, place and size.
    struct Placed {
        const char* what;
        const QWidget* control;
        const QWidget* parent;
        QRect geometry;
    };
    std::vector<Placed> layout = {
        {"GroupBox1", form.GroupBox1, &form, {4, 4, 739, 423}},
        {"Label2", form.Label2, form.GroupBox1, {10, 94, 5, 13}},
        {"GroupBox2", form.GroupBox2, form.GroupBox1, {378, 12, 353, 347}},
        {"Label1", form.Label1, form.GroupBox2, {74, 138, 213, 37}},
        {"Memo1", form.Memo1, form.GroupBox2, {6, 16, 339, 319}},
        {"CheckBox1", form.CheckBox1, form.GroupBox1, {377, 364, 349, 17}},
        {"BitBtn1", form.BitBtn1, form.GroupBox1, {13, 26, 352, 25}},
        {"GroupBox3", form.GroupBox3, form.GroupBox1, {14, 70, 355, 347}},
        {"Label11", form.Label11, form.GroupBox3, {10, 274, 315, 13}},
        {"Edit1", form.Edit1, form.GroupBox3, {324, 272, 19, 21}},
        {"BitBtn2", form.BitBtn2, form.GroupBox3, {8, 304, 335, 25}},
        {"BitBtn3", form.BitBtn3, form.GroupBox1, {377, 390, 125, 25}},
        {"BitBtn4", form.BitBtn4, form.GroupBox1, {616, 390, 115, 25}},
    };
    const QLabel* labels[] = {form.Label3, form.Label4, form.Label5, form.Label6,
                              form.Label7, form.Label8, form.Label9, form.Label10};
    // Rows are 30 pixels apart: for k = 7, Label10 sits at y 240 and ComboBox8 at y 237, three
    // pixels higher so the label lines up with the list's text.
    for (int k = 0; k < 8; ++k) {
        layout.push_back(
            {"Label3 … Label10", labels[k], form.GroupBox3, {10, 30 + 30 * k, 160, 13}});
        layout.push_back({"ComboBox1 … ComboBox8",
                          form.comboBoxes()[static_cast<std::size_t>(k)],
                          form.GroupBox3,
                          {175, 27 + 30 * k, 170, 21}});
    }
    for (const Placed& placed : layout) {
        SCOPED_TRACE(placed.what);
        EXPECT_EQ(placed.control->parentWidget(), placed.parent);
        EXPECT_EQ(placed.control->geometry(), placed.geometry);
    }
    EXPECT_TRUE(form.BitBtn1->font().bold());
    // "Здесь был лог" in the largest font up to the designed one that fits its place.
    EXPECT_LE(form.Label1->font().pixelSize(), 32);
    EXPECT_GE(form.Label1->font().pixelSize(), 24);
    EXPECT_LE(QFontMetrics(form.Label1->font()).horizontalAdvance(form.Label1->text()),
              form.Label1->width());
    EXPECT_EQ(form.Label10->text(), QStringLiteral("Аудио дорожка № 8, язык:"));
    EXPECT_EQ(form.GroupBox3->title(), QStringLiteral(" Языки и субтитры "));
    EXPECT_TRUE(form.GroupBox3->font().bold());
    EXPECT_EQ(form.ComboBox1->itemText(2), QStringLiteral("Английский"));
    EXPECT_EQ(enabledCombos(), "00000000");
    EXPECT_FALSE(form.BitBtn2->isEnabled());
    EXPECT_EQ(form.Memo1->toPlainText(), QString());
    EXPECT_TRUE(form.Memo1->isReadOnly());
    EXPECT_FALSE(form.Edit1->toolTip().isEmpty());
    // Both timers must already be running once the form is built.
    const std::pair<const QTimer*, int> timers[] = {{form.Timer1, 100}, {form.Timer2, 1000}};
    for (const auto& [timer, interval] : timers) {
        EXPECT_EQ(timer->interval(), interval);
        EXPECT_TRUE(timer->isActive());
    }

    // Tab order as designed: the log, the check box, the folder button, the lists, the count,
    // the write; our own controls where they read: the title sets and the streams after the
    // folder button, the undo between "О программе" and "Выход".
    std::vector<QWidget*> order;
    const std::vector<QWidget*> expected = {
        form.Memo1,     form.CheckBox1,  form.BitBtn1,   form.TitleSetBox, form.StreamsButton,
        form.ComboBox1, form.ComboBox2,  form.ComboBox3, form.ComboBox4,   form.ComboBox5,
        form.ComboBox6, form.ComboBox7,  form.ComboBox8, form.Edit1,       form.BitBtn2,
        form.BitBtn3,   form.UndoButton, form.BitBtn4};
    // Walks the focus chain from Memo1, skipping widgets that are not listed and recording each
    // listed one in the order it is reached; a missing or misplaced control makes the recorded
    // order differ from the expected one.
    QWidget* widget = form.Memo1;
    for (std::size_t i = 0; i < expected.size(); ++i, widget = widget->nextInFocusChain()) {
        while (std::find(expected.begin(), expected.end(), widget) == expected.end()) {
            widget = widget->nextInFocusChain();
        }
        order.push_back(widget);
    }
    EXPECT_EQ(order, expected);
}

TEST_F(MainWindow, ScansThroughTheFolderButton) {
    chooseFolder(folder.path());
    EXPECT_EQ(
        form.Memo1->toPlainText(),
        QStringLiteral("Стартую...\nПолный путь к выбранной папке:\n") +
            QString::fromStdString(folder.path()) +
            QStringLiteral("\nНайдено 1 VTS сетов в этом DVD\nДлительность VTS set 01 = 01 ч, 45 "
                           "м\n\nVTS сет с фильмом: 01"));
    // The scan writes the stream count it found into Edit1.
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("3"));
    EXPECT_EQ(enabledCombos(), "11100000");
    EXPECT_EQ(form.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(form.ComboBox2->currentText(), QStringLiteral("Немецкий"));
    EXPECT_EQ(form.ComboBox3->currentIndex(), 2);
    // The dialog's path is the folder just chosen.
    EXPECT_EQ(form.BrowseForFolder1->Path, QString::fromStdString(folder.path()));

    // After a successful scan, the next Timer1 tick enables the write button.
    form.Timer1Timer();
    EXPECT_TRUE(form.BitBtn2->isEnabled());

    // A cancelled choice resets the lists and keeps the rest.
    chooseFolder("");
    EXPECT_EQ(enabledCombos(), "00000000");
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("3"));
    form.Timer1Timer();
    EXPECT_TRUE(form.BitBtn2->isEnabled());
}

TEST_F(MainWindow, TheNextRunOpensTheDialogAtTheFolderChosenLast) {
    chooseFolder(folder.path());
    // A form built afterwards starts its dialog at the folder the first form chose, so the choice
    // outlives that form.
    const TForm1 next;
    EXPECT_EQ(next.BrowseForFolder1->Path, QString::fromStdString(folder.path()));
}

TEST_F(MainWindow, CountFieldRunsTheRuleAndTakesOneTypedCharacter) {
    chooseFolder(folder.path());
    fixtures::SeenBox seen;

    // Selecting all makes the typed "2" replace "3", leaving two lists enabled.
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, QStringLiteral("2"));
    EXPECT_EQ(enabledCombos(), "11000000");
    QTest::keyClicks(form.Edit1, QStringLiteral("5"));  // no room for a second character
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("2"));

    {
        // The box answerer lives only inside this block, so it answers just the box raised by the
        // Backspace.
        const auto answer = fixtures::answerBox(seen);
        // Backspace empties the field, and the rule reports the allowed range 1 to 8 in a box with
        // no icon.
        QTest::keyClick(form.Edit1, Qt::Key_Backspace);
    }
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.text, QStringLiteral("Введите число звуковых дорожек: от 1 до 8"));
    EXPECT_EQ(seen.title, gui::Application()->Title());
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);

    {
        const auto answer = fixtures::answerBox(seen);
        // A letter is refused with the same box, and the count stays 2.
        QTest::keyClicks(form.Edit1, QStringLiteral("x"));
    }
    EXPECT_EQ(seen.shown, 2);
    EXPECT_EQ(enabledCombos(), "11000000");

    // Pasting obeys the limit; text the program sets does not.
    form.Edit1->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("47"));
    // Pasting "47" over the selection keeps only "4", which enables four lists; setText below is
    // not held to that limit.
    form.Edit1->paste();
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("4"));
    EXPECT_EQ(enabledCombos(), "11110000");
    form.Edit1->setText(QStringLiteral("12"));
    EXPECT_EQ(form.Edit1->text(), QStringLiteral("12"));
}

TEST_F(MainWindow, CountSetByTheScanLeavesNoRoomForATypedDigit) {
    // The scan sets the field with its signals blocked; the limit must still see "3".
    for (const Qt::Key cursorKey : {Qt::Key_Home, Qt::Key_End}) {
        chooseFolder(folder.path());
        ASSERT_EQ(form.Edit1->text().toStdString(), "3");
        form.Edit1->setFocus();
        QTest::keyClick(form.Edit1, cursorKey);
        QTest::keyClick(form.Edit1, Qt::Key_4);
        EXPECT_EQ(form.Edit1->text().toStdString(), "3");
        EXPECT_EQ(enabledCombos(), "11100000");
    }
}

TEST_F(MainWindow, WritesThroughTheWriteButton) {
    chooseFolder(folder.path());
    const Bytes before = fixtures::readFile(folder.file("VTS_01_0.IFO"));
    form.Edit1->selectAll();
    QTest::keyClicks(form.Edit1, QStringLiteral("2"));
    form.ComboBox2->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's choice
    // would.
    emit form.ComboBox2->activated(2);
    form.Timer1Timer();
    // Stream 3 goes: the write asks first, and writes nothing unless told to.
    QString question;
    {
        // The first click is answered with KeepStreamsButton: the question names stream 3, the one
        // the count of 2 drops, and the file must stay unchanged.
        const auto keep = fixtures::answerQuestion(question, "KeepStreamsButton");
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    }
    EXPECT_TRUE(question.contains(QStringLiteral("звуковая дорожка № 3 (Английский")))
        << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("№ 2")));
    EXPECT_EQ(fixtures::readFile(folder.file("VTS_01_0.IFO")), before);
    {
        // The second click is answered with WriteAnywayButton, and this time the write goes ahead.
        const auto write = fixtures::answerQuestion(question, "WriteAnywayButton");
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    }
    // The log says what was written, and shows it.
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')).last(),
              QStringLiteral("Записано: язык дорожки 2; число дорожек 2"));
    // The disc holds the edits: nothing to ask, nothing to write.
    QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    EXPECT_EQ(form.Memo1->toPlainText().split(QLatin1Char('\n')).last(),
              QStringLiteral("Изменений нет, ничего не записано"));

    // The expected file is the original with only these bytes changed: offsets 532 to 579 (48
    // bytes) and 4128 to 4139 (12 bytes) become zero. The IFO file and its BUP copy must both
    // match.
    Bytes expected = before;
    expected[515] = 2;
    expected[526] = 'e';
    expected[527] = 'n';
    std::fill(expected.begin() + 532, expected.begin() + 580, 0);
    std::fill(expected.begin() + 4112 + 12 + 4, expected.begin() + 4112 + 28, 0);
    EXPECT_EQ(fixtures::readFile(folder.file("VTS_01_0.IFO")), expected);
    EXPECT_EQ(fixtures::readFile(folder.file("VTS_01_0.BUP")), expected);

    // The dropped stream shows as a stream beyond the count does after a scan of the disc.
    EXPECT_FALSE(form.ComboBox3->isEnabled());
    EXPECT_EQ(form.ComboBox3->currentText(), QStringLiteral("Не задан"));
    // A fresh scan of the written disc must agree: two lists enabled and the third showing "Не
    // задан".
    chooseFolder(folder.path());
    EXPECT_EQ(enabledCombos(), "11000000");
    EXPECT_EQ(form.ComboBox3->currentText(), QStringLiteral("Не задан"));
}

// A damaged information file whose backup is sound, its identifier gone or the file cut short:
// the scan offers to copy the backup over it; declined, nothing is written; accepted, the file
// holds its backup, the log says so, and "Отменить запись" puts the damaged bytes back.
TEST_F(MainWindow, OffersToCopyASoundBackupOverADamagedFile) {
    const Bytes sound = fixtures::readFile(folder.file("VTS_01_0.IFO"));
    Bytes zeroed = sound;
    // Two kinds of damage: the first 12 bytes zeroed, or the file cut to its first 1000 bytes.
    std::fill(zeroed.begin(), zeroed.begin() + 12, 0);
    const Bytes cut(sound.begin(), sound.begin() + 1000);
    for (const Bytes& damaged : {zeroed, cut}) {
        SCOPED_TRACE(damaged.size());
        fixtures::writeFile(folder.file("VTS_01_0.IFO"), damaged);
        // The snapshot is taken after the damage is written, so "before" holds the damaged file,
        // and the undo must bring that back.
        const fixtures::FolderFiles before = fixtures::readFolder(folder.path());
        QString question;
        {
            // KeepDamagedButton declines: the folder is unchanged and there is nothing to undo.
            const auto keep = fixtures::answerQuestion(question, "KeepDamagedButton");
            chooseFolder(folder.path());
        }
        EXPECT_EQ(question,
                  QStringLiteral("Информационный файл диска повреждён, но его резервная копия "
                                 "цела: VTS_01_0.IFO (из VTS_01_0.BUP).\n\nСкопировать резервную "
                                 "копию поверх повреждённого файла? Это запись на диск, её можно "
                                 "отменить кнопкой «Отменить запись»."));
        EXPECT_EQ(fixtures::readFolder(folder.path()), before);
        EXPECT_FALSE(form.UndoButton->isEnabled());

        {
            // RestoreBackupButton accepts: the file becomes equal to its backup, and the scan then
            // finds the three streams it lists.
            const auto restore = fixtures::answerQuestion(question, "RestoreBackupButton");
            chooseFolder(folder.path());
        }
        EXPECT_EQ(fixtures::readFile(folder.file("VTS_01_0.IFO")),
                  fixtures::readFile(folder.file("VTS_01_0.BUP")));
        EXPECT_EQ(
            form.Memo1->toPlainText().split(QLatin1Char('\n')).last(),
            QStringLiteral("Восстановлено из резервной копии: VTS_01_0.IFO (из VTS_01_0.BUP)"));
        EXPECT_EQ(enabledCombos(), "11100000");
        ASSERT_TRUE(form.UndoButton->isEnabled());
        // Undo must put the folder back to the snapshot, including the damaged bytes.
        QTest::mouseClick(form.UndoButton, Qt::LeftButton);
        EXPECT_EQ(fixtures::readFolder(folder.path()), before);
    }
}

// A title set that cannot be read at all is listed, disabled, saying why; the movie is elsewhere.
TEST_F(MainWindow, AnUnreadableTitleSetIsListedAsDamaged) {
    fixtures::Disc disc;
    fixtures::TitleSet movie;
    movie.hours = 0x01;
    movie.streams = {{"ru"}};
    fixtures::TitleSet longer = movie;
    longer.hours = 0x02;
    disc.titleSets = {movie, longer};
    disc.upperCase = true;
    fixtures::writeDisc(disc, folder.path());
    // Title set 02 becomes 1000 zero bytes and loses its backup, so there is no sound copy to
    // offer.
    fixtures::writeFile(folder.file("VTS_02_0.IFO"), Bytes(1000, 0));
    std::filesystem::remove(folder.file("VTS_02_0.BUP"));
    chooseFolder(folder.path());
    ASSERT_EQ(form.TitleSetBox->count(), 2);
    // Set 01 is the movie, even though set 02 was written as the longer one.
    EXPECT_EQ(form.TitleSetBox->currentText(), QStringLiteral("VTS 01 — 1:00:00 (фильм)"));
    EXPECT_EQ(form.TitleSetBox->itemText(1), QStringLiteral("VTS 02 — повреждён"));
    EXPECT_TRUE(form.TitleSetBox->itemData(1, Qt::ToolTipRole)
                    .toString()
                    .startsWith(QStringLiteral("VTS set 02: файл VTS_02_0.IFO повреждён")));
    // A QComboBox's default model is a QStandardItemModel, which lets the test check that the
    // damaged item is disabled.
    const auto* model = static_cast<const QStandardItemModel*>(form.TitleSetBox->model());
    EXPECT_FALSE(model->item(1)->isEnabled());
}

TEST_F(MainWindow, FailuresAndRefusalsReachTheErrorBox) {
    fixtures::TempFolder empty;
    fixtures::SeenBox seen;
    {
        const auto answer = fixtures::answerBox(seen);
        // An empty folder has no VIDEO_TS.IFO, and the scan reports this in a Critical box: the
        // message first, then the system's text, then the full path on its own line.
        chooseFolder(empty.path());
    }
    EXPECT_EQ(seen.shown, 1);
    // The file the error concerns, on its own line below the message.
    // What happened in plain words first, then the system's text and the file, each on a line.
    EXPECT_EQ(seen.text, QStringLiteral("В этой папке нет DVD: не найден файл VIDEO_TS.IFO. "
                                        "Укажите папку VIDEO_TS диска или папку, в которой она "
                                        "лежит.\nFile not found.\n") +
                             QString::fromStdString(empty.path()) +
                             QStringLiteral("/VIDEO_TS.IFO"));
    EXPECT_EQ(seen.title, gui::Application()->Title());
    EXPECT_EQ(seen.icon, QMessageBox::Critical);

    chooseFolder(folder.path());
    // Cancelling after a good scan clears the lists, so a write from them must be refused.
    chooseFolder("");  // lists reset: they no longer describe the title set
    const Bytes before = fixtures::readFile(folder.file("VIDEO_TS.IFO"));
    form.Timer1Timer();
    {
        const auto answer = fixtures::answerBox(seen);
        // The write refuses with kRefuseChoiceCancelled plus a full stop and leaves VIDEO_TS.IFO
        // unchanged.
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    }
    EXPECT_EQ(seen.shown, 2);
    EXPECT_EQ(seen.text, QString::fromUtf8(gui::kRefuseChoiceCancelled) + QLatin1Char('.'));
    EXPECT_EQ(fixtures::readFile(folder.file("VIDEO_TS.IFO")), before);
}

TEST_F(MainWindow, AReadOnlyDiscsBoxSaysWhatHappenedInRussianFirst) {
    const fixtures::ReadOnlyMount mount(folder.path());
    // Skips the test where a read-only mount cannot be made.
    if (!mount.available()) GTEST_SKIP() << "cannot mount here";
    fixtures::SeenBox seen;
    {
        // Whichever step meets the read-only files first: the scan or the write.
        const auto answer = fixtures::answerBox(seen);
        chooseFolder(mount.path());
        // If the scan raised no box, an edit is made and written so that the write meets the
        // read-only files.
        if (seen.shown == 0) {
            form.editor().state().selectCode(1, "fr");
            form.Timer1Timer();
            QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
        }
    }
    // Russian first, whichever step refused.
    ASSERT_FALSE(seen.text.isEmpty());
    // The first character of the message must be Cyrillic, whichever step raised it.
    EXPECT_EQ(seen.text.at(0).script(), QChar::Script_Cyrillic) << seen.text.toStdString();
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
}

TEST_F(MainWindow, FolderButtonBlinksUntilAMovieIsKnown) {
    const QColor red(Qt::red), black(Qt::black);
    std::vector<QColor> colours;
    // On a fresh form the caption alternates red and black on each tick, starting with red.
    for (int tick = 0; tick < 4; ++tick) {
        form.Timer2Timer();
        colours.push_back(captionColour(form.BitBtn1));
    }
    EXPECT_EQ(colours, (std::vector<QColor>{red, black, red, black}));

    form.Timer2Timer();  // red again
    // Once a scan has found the movie, the caption stays black on every tick.
    chooseFolder(folder.path());
    for (int tick = 0; tick < 3; ++tick) {
        form.Timer2Timer();
        EXPECT_EQ(captionColour(form.BitBtn1), black);
    }
}

TEST_F(MainWindow, TheLogShowsItsNewestLine) {
    chooseFolder(folder.path());
    for (int line = 1; line <= 60; ++line) {
        // Sixty lines are enough to overflow the log, so the scroll bar has a range to check.
        form.editor().state().appendLog("строка " + std::to_string(line));
    }
    const QScrollBar* bar = form.Memo1->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // After appending, the log is scrolled to its newest line.
    EXPECT_EQ(bar->value(), bar->maximum());
    // The keys scroll it back.
    form.Memo1->setFocus();
    QTest::keyClick(form.Memo1, Qt::Key_PageUp);
    EXPECT_LT(bar->value(), bar->maximum());
}

TEST_F(MainWindow, CheckBoxHidesTheLog) {
    chooseFolder(folder.path());
    const QString log = form.Memo1->toPlainText();
    // The check box takes effect on the next Timer1 tick: the log is hidden with Label1 shown in
    // its place, and unchecking brings the same text back.
    form.CheckBox1->click();
    form.Timer1Timer();
    EXPECT_FALSE(form.Memo1->isVisible());
    EXPECT_TRUE(form.Label1->isVisible());
    form.CheckBox1->click();
    form.Timer1Timer();
    EXPECT_TRUE(form.Memo1->isVisible());
    EXPECT_EQ(form.Memo1->toPlainText(), log);
}

// Runs the event loop until the program ends, or fails after a while.
int runUntilQuit() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(99); });
    guard.start(5000);
    return QApplication::exec();
}

TEST_F(MainWindow, ExitAndCloseEndTheProgramEvenWithTheAboutWindowOpen) {
    gui::TForm2 about;
    // The global points at a local window for this test and is reset to null at the end, before
    // the window is destroyed.
    gui::Form2 = &about;
    // The click is queued with a zero delay, so it runs inside the event loop that runUntilQuit
    // starts.
    QTimer::singleShot(0, form.BitBtn4, [this] { form.BitBtn4->click(); });
    EXPECT_EQ(runUntilQuit(), 0);

    // The form is shown again for the second run, which closes it with the about window open.
    form.show();
    bool aboutOpen = false;
    QTimer::singleShot(0, &form, [this, &about, &aboutOpen] {
        form.BitBtn3->click();
        // Records that BitBtn3 opened the about window before the close that must still end the
        // program.
        aboutOpen = about.isVisible();
        form.close();
    });
    EXPECT_EQ(runUntilQuit(), 0);
    EXPECT_TRUE(aboutOpen);
    gui::Form2 = nullptr;
}

TEST_F(MainWindow, QuittingWithEditsNotWrittenAsksFirst) {
    chooseFolder(folder.path());
    // Sets a language for stream 1 without writing it, so quitting has an edit to warn about.
    form.editor().state().selectCode(1, "fr");
    QString question;
    {
        const auto stay = fixtures::answerQuestion(question, "StayButton");
        // Both Exit and closing the window ask the same question, and StayButton keeps the window
        // open.
        form.BitBtn4->click();
    }
    EXPECT_EQ(question, QStringLiteral("Изменения не записаны на диск (язык дорожки 1). Выйти "
                                       "без записи?"));
    {
        const auto stay = fixtures::answerQuestion(question, "StayButton");
        form.close();
    }
    EXPECT_TRUE(form.isVisible());
    // The final answer is created inside the queued call, because the click that raises the
    // question runs there, within the event loop; QuitUnwrittenButton lets the program end with 0.
    QTimer::singleShot(0, &form, [this, &question] {
        const auto quit = fixtures::answerQuestion(question, "QuitUnwrittenButton");
        form.BitBtn4->click();
    });
    EXPECT_EQ(runUntilQuit(), 0);
}

}  // namespace
