// Opening a DVD image in the main window: through the folder chooser, a drop on the window, and
// the command line's path (OpenDisc), each scanning the image as the folder button would.

#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <filesystem>

#include "editing/scan.h"
#include "folder_dialog/BrwsFldr.h"
#include "folder_dialog/folder_dialog.h"
#include "gui/gui_helpers.h"
#include "main_window/Unit1.h"
#include "support/disc_builder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

class OpenImage : public ::testing::Test {
  protected:
    // Builds a disc with one title set lasting 01:45 and two audio streams, under upper-case
    // names. genisoimage then packs it into a UDF image. A nonzero status fails setup and prints
    // the tool's stderr.
    void SetUp() override {
        fixtures::Disc disc;
        fixtures::TitleSet movie;
        // Given as 0x01 and 0x45, these appear in the log as "01 ч, 45 м", so each hex digit is
        // read as a decimal digit.
        movie.hours = 0x01;
        movie.minutes = 0x45;
        movie.streams = {{"ru"}, {"de"}};
        disc.titleSets = {movie};
        disc.upperCase = true;
        std::filesystem::create_directories(work.file("disc/VIDEO_TS"));
        fixtures::writeDisc(disc, work.file("disc/VIDEO_TS"));
        const fixtures::CommandResult made =
            fixtures::runCommand("genisoimage -quiet -udf -o " + image + " " + work.file("disc"));
        ASSERT_EQ(made.status, 0) << made.err;
        form.show();
    }

    // The log of a scan of the image.
    QString scannedLog() const {
        // The expected log names the full image path, then the IFO files read from inside the
        // image.
        return QStringLiteral("Стартую...\nПолный путь к выбранной папке:\n") + path() +
               QStringLiteral(
                   "\nНайдено 1 VTS сетов в этом DVD\nДлительность VTS set 01 = 01 "
                   "ч, 45 м\n") +
               QString::fromStdString(editing::kImageFilesRead) +
               QStringLiteral(
                   "VIDEO_TS/VIDEO_TS.IFO, VIDEO_TS/VTS_01_0.IFO\n\nVTS сет с "
                   "фильмом: 01");
    }
    QString path() const { return QString::fromStdString(image); }

    // Sends a drag that enters the window with `data`, then the drop; true when it was taken.
    bool drop(const QString& file) {
        // data must outlive both events, because each event holds only a pointer to it.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        // As in a real drag, the drop is sent only when the enter was accepted.
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(&form, &dropped);
        return dropped.isAccepted();
    }

    // Declaration order matters: image is built from work, and form comes last.
    fixtures::TempFolder work;
    std::string image = work.file("disc.iso");
    gui::TForm1 form;
};

TEST_F(OpenImage, ChosenInTheFolderDialog) {
    // The guard has to exist before the click. Otherwise the modal dialog would block the test
    // with nothing to answer it.
    const fixtures::WhenModal<gui::TFolderDialog> answer([this](gui::TFolderDialog* dialog) {
        dialog->select(path());
        dialog->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(form.Memo1->toPlainText(), scannedLog());
    EXPECT_EQ(form.BrowseForFolder1->Path, path());
}

TEST_F(OpenImage, DroppedOnTheWindow) {
    // A plain text file is refused at the enter, so nothing is scanned and the log stays empty.
    fixtures::writeFile(work.file("notes.txt"), {'x'});
    EXPECT_FALSE(drop(QString::fromStdString(work.file("notes.txt"))));
    EXPECT_EQ(form.Memo1->toPlainText(), QString());

    EXPECT_TRUE(drop(path()));
    EXPECT_EQ(form.Memo1->toPlainText(), scannedLog());
    EXPECT_EQ(form.BrowseForFolder1->Path, path());
    EXPECT_EQ(form.size(), QSize(746, 432));

    // A folder too, and a refused one reaches the error box.
    EXPECT_TRUE(drop(QString::fromStdString(work.file("disc"))));
    EXPECT_TRUE(
        form.Memo1->toPlainText().contains(QString::fromStdString(work.file("disc/VIDEO_TS"))));
    fixtures::SeenBox seen;
    // Cutting one byte off the image makes the next scan refuse it.
    std::filesystem::resize_file(image, std::filesystem::file_size(image) - 1);
    {
        // The inner block ends the guard right after the drop. Its destructor fails the test if no
        // box opened, before seen is checked.
        const auto answer = fixtures::answerBox(seen);
        EXPECT_TRUE(drop(path()));
    }
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_TRUE(seen.text.endsWith(path())) << seen.text.toStdString();
}

TEST_F(OpenImage, GivenOnTheCommandLine) {
    // OpenDisc takes the path directly, with no dialog, and must give the same log and path.
    form.OpenDisc(path());
    EXPECT_EQ(form.Memo1->toPlainText(), scannedLog());
    EXPECT_EQ(form.BrowseForFolder1->Path, path());
}

}  // namespace
