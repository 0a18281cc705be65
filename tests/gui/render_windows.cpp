// Renders the README's pictures to PNG files in the folder given as the only argument: the
// main window after a scan of a sample disc (main-window.png), the streams window after that
// scan (streams-window.png) and the folder dialog, in a home folder of its own, opened at a DVD
// folder (folder-dialog.png), the streams window after "Проверить VOB" on the authored probe
// disc (streams-window-probe.png); and, given the disc of tones (tests/media/make_tone_discs.sh)
// as a second argument, its subtitle shown over its video frame (subtitle-over-frame.png). Run
// by the `screenshots` target.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QThreadPool>
#include <filesystem>
#include <iostream>

#include "BrwsFldr.h"
#include "TApplication.h"
#include "Unit1.h"
#include "folder_dialog.h"
#include "probe_panel.h"
#include "sample_controls.h"
#include "streams_window.h"
#include "subtitle_view.h"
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

// The streams window after a probe of set 1 of the disc tests/media/make_probe_discs.sh makes.
bool saveProbedStreams(const QString& file) {
    gui::TForm1 form;
    form.show();
    const std::string disc = std::string(TROVIK_PROBE_DISCS) + "/probe";
    form.editor().scan([&] { return std::optional<std::string>(disc); });
    form.Timer1Timer();
    form.StreamsButtonClick();
    gui::ProbePanel& probe = *form.StreamsWindow->Probe;
    probe.ProbeButton->click();
    while (probe.running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();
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
    return ok ? 0 : 1;
}
