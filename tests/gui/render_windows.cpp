// Renders the README's pictures to PNG files in the folder given as the only argument: the
// main window after a scan of a sample disc (main-window.png), the streams window after that
// scan (streams-window.png) and the folder dialog, in a home folder of its own, opened at a DVD
// folder (folder-dialog.png), the streams window after "Проверить VOB" on the authored probe
// disc (streams-window-probe.png); and, given the disc of tones (tests/media/make_tone_discs.sh)
// as a second argument, its subtitle shown over its video frame (subtitle-over-frame.png).
// Two pictures show windows as they lie on the screen, each drawn with a plain title bar: the
// streams window beside the main window after a write from it (windows-after-write.png), and
// the question before a write that drops a stream the probe found in the VOBs
// (lost-stream-question.png), and the offer after a scan to copy a sound backup over a damaged
// information file (restore-question.png). Run by the `screenshots` target, on a wide offscreen
// screen.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>

#include "application/TApplication.h"
#include "folder_dialog/BrwsFldr.h"
#include "folder_dialog/folder_dialog.h"
#include "main_window/Unit1.h"
#include "playback/sample_controls.h"
#include "playback/subtitle_view.h"
#include "streams_window/probe_panel.h"
#include "streams_window/streams_window.h"
#include "support/sample_disc.h"
#include "support/temp_folder.h"
#include "support/temporary_home.h"

namespace {

bool save(QWidget& window, const QString& path) {
    const bool saved = window.grab().save(path);
    std::cout << (saved ? "wrote " : "could not write ") << path.toStdString() << '\n';
    return saved;
}

// A videos folder with a copied disc, other folders and a disc image.
std::string fillVideos(const fixtures::TemporaryHome& home) {
    const std::string videos = home.videos();
    for (const char* name : {"Выпускной 2019", "Мультфильмы", "Отпуск на море"}) {
        std::filesystem::create_directories(videos + "/" + name);
    }
    std::filesystem::create_directories(home.desktop() + "/Разное");
    const std::string disc = videos + "/Мой фильм/VIDEO_TS";
    std::filesystem::create_directories(disc);
    fixtures::writeDisc(fixtures::sampleDisc(), disc);
    QFile(QString::fromStdString(videos + "/Концерт.iso")).open(QIODevice::WriteOnly);
    return disc;
}

bool saveFolderDialog(const QString& path, const QString& file) {
    gui::TBrowseForFolder chooser(nullptr);
    chooser.Path = path;
    gui::TFolderDialog dialog(chooser, nullptr);
    dialog.show();
    // The first painting asks which folders are DVD folders; the second shows the marks.
    dialog.grab();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return save(dialog, file);
}

// The disc tests/media/make_probe_discs.sh makes, scanned, and "Проверить VOB" done on set 1
// in its streams window.
void probeInStreamsWindow(gui::TForm1& form) {
    form.show();
    const std::string disc = std::string(TROVIK_PROBE_DISCS) + "/probe";
    form.editor().scan([&] { return std::optional<std::string>(disc); });
    form.Timer1Timer();
    form.StreamsButtonClick();
    gui::ProbePanel& probe = *form.StreamsWindow->Probe;
    probe.ProbeButton->click();
    while (probe.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
}

// The streams window after a probe.
bool saveProbedStreams(const QString& file) {
    gui::TForm1 form;
    probeInStreamsWindow(form);
    return save(*form.StreamsWindow, file);
}

// The streams window's "Показать" for subtitle 1 of `disc`, and the picture it shows.
bool saveSubtitle(const std::string& disc, const QString& file) {
    gui::TForm1 form;
    form.show();
    form.editor().scan([&] { return std::optional<std::string>(disc); });
    form.StreamsButtonClick();
    gui::SampleControls& samples = *form.StreamsWindow->Samples;
    samples.showButton(1)->click();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return samples.view()->isVisible() && save(*samples.view(), file);
}

// The windows as they lie on the screen, the first one at the back, each under a title bar.
bool saveDesktop(const QList<QWidget*>& windows, const QString& path) {
    constexpr int kTitle = 22;
    QRect area;
    for (const QWidget* window : windows) {
        area |= window->geometry().adjusted(-1, -kTitle, 1, 1);
    }
    area.adjust(-12, -12, 12, 12);
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(QColor(0x3a, 0x6e, 0xa5));
    QPainter painter(&image);
    for (QWidget* window : windows) {
        const QRect client = window->geometry().translated(-area.topLeft());
        const QRect bar(client.left() - 1, client.top() - kTitle, client.width() + 2, kTitle);
        painter.fillRect(bar.adjusted(0, 0, 0, client.height() + 1), QColor(0x4d, 0x4d, 0x4d));
        painter.setPen(Qt::white);
        painter.setFont(window->font());
        painter.drawText(bar, Qt::AlignCenter, window->windowTitle());
        painter.drawPixmap(client.topLeft(), window->grab());
    }
    painter.end();
    const bool saved = image.save(path);
    std::cout << (saved ? "wrote " : "could not write ") << path.toStdString() << '\n';
    return saved;
}

// A write from the streams window, which the main window's log and the window's status line
// report.
bool saveWriteBesideMain(const QString& file) {
    fixtures::TempFolder folder;
    fixtures::writeDisc(fixtures::sampleDisc(), folder.path());
    gui::TForm1 form;
    form.show();
    form.editor().scan([&] { return std::optional<std::string>(folder.path()); });
    form.Timer1Timer();
    form.StreamsButtonClick();
    gui::TStreamsWindow& window = *form.StreamsWindow;
    form.editor().state().selectCode(3, "de");
    window.WriteButton->click();
    QCoreApplication::processEvents();
    return saveDesktop({&window, &form}, file);
}

// Runs `ask`, which asks a question in a box; draws `windows` with the box centred over
// `asker`, the main window's log up to date, and answers with the button `answer`.
bool saveQuestion(gui::TForm1& form, QList<QWidget*> windows, const QWidget& asker,
                  const char* answer, const QString& file, const std::function<void()>& ask) {
    bool saved = false;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        answering.stop();
        form.Timer1Timer();
        box->move(asker.geometry().center() - box->rect().center());
        windows << box;
        saved = saveDesktop(windows, file);
        box->findChild<QPushButton*>(QString::fromLatin1(answer))->click();
    });
    answering.start(5);
    ask();
    return saved;
}

// "Проверить VOB" on the probe disc, the count lowered to 1, and the write's question.
bool saveLostStreamQuestion(const QString& file) {
    gui::TForm1 form;
    probeInStreamsWindow(form);
    gui::TStreamsWindow& window = *form.StreamsWindow;
    form.editor().state().setCountText("1");
    return saveQuestion(form, {&form, &window}, window, "KeepStreamsButton", file,
                        [&] { window.WriteButton->click(); });
}

// The sample disc with its title set's information file damaged (its identifier gone), opened:
// the question that offers its backup.
bool saveRestoreQuestion(const QString& file) {
    fixtures::TempFolder folder;
    fixtures::writeDisc(fixtures::sampleDisc(), folder.path());
    fixtures::Bytes damaged = fixtures::readFile(folder.file("VTS_01_0.IFO"));
    std::fill(damaged.begin(), damaged.begin() + 12, 0);
    fixtures::writeFile(folder.file("VTS_01_0.IFO"), damaged);
    gui::TForm1 form;
    form.show();
    return saveQuestion(form, {&form}, form, "KeepDamagedButton", file,
                        [&] { form.OpenDisc(QString::fromStdString(folder.path())); });
}

}  // namespace

int main(int argc, char** argv) {
    const fixtures::TemporaryHome home;
    const std::string discInVideos = fillVideos(home);
    gui::TApplication application(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(out);

    gui::TForm1 form;
    form.show();
    fixtures::TempFolder folder;
    fixtures::writeDisc(fixtures::sampleDisc(), folder.path());
    form.editor().scan([&] { return std::optional<std::string>(folder.path()); });
    form.Timer1Timer();
    form.Timer2Timer();
    bool ok = save(form, out + "/main-window.png");
    form.StreamsButtonClick();
    ok = save(*form.StreamsWindow, out + "/streams-window.png") && ok;
    ok = saveProbedStreams(out + "/streams-window-probe.png") && ok;
    ok = saveFolderDialog(QString::fromStdString(discInVideos), out + "/folder-dialog.png") && ok;
    if (argc > 2) ok = saveSubtitle(argv[2], out + "/subtitle-over-frame.png") && ok;
    ok = saveWriteBesideMain(out + "/windows-after-write.png") && ok;
    ok = saveLostStreamQuestion(out + "/lost-stream-question.png") && ok;
    ok = saveRestoreQuestion(out + "/restore-question.png") && ok;
    return ok ? 0 : 1;
}
