// Opens the main window, the streams window (after a scan of the sample disc), the About
// window and the folder dialog on a real display, as a window manager frames them, and
// checks that each lies wholly on the screen. Prints each frame; exit status 1 when one does
// not fit; given a file name, saves the whole screen there as a PNG. Run under Xvfb by
// window_fit.sh, at whatever dpi the fonts are set to.

#include <QDialog>
#include <QScreen>
#include <QTest>
#include <QThreadPool>
#include <iostream>

#include "application/TApplication.h"
#include "application/form_layout.h"
#include "folder_dialog/BrwsFldr.h"
#include "folder_dialog/folder_dialog.h"
#include "main_window/Unit1.h"
#include "main_window/Unit2.h"
#include "streams_window/streams_window.h"
#include "support/sample_disc.h"
#include "support/temp_folder.h"

namespace {

// Waits until the window manager has framed and placed `window`: its frame is then larger
// than its client area.
bool framed(QWidget& window) {
    if (!QTest::qWaitForWindowExposed(&window, 10000)) return false;
    QTest::qWaitFor([&] { return window.frameGeometry().size() != window.size(); }, 5000);
    QCoreApplication::processEvents();
    return true;
}

bool fits(QWidget& window, const char* name) {
    const bool shown = framed(window);
    const QRect room = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    const bool inside = shown && room.contains(frame);
    std::cout << name << ": " << frame.width() << "x" << frame.height() << "+" << frame.x() << "+"
              << frame.y() << " on " << room.width() << "x" << room.height() << " at "
              << window.devicePixelRatioF() << "× scale: " << (inside ? "fits" : "DOES NOT FIT")
              << '\n';
    return inside;
}

}  // namespace

int main(int argc, char** argv) {
    gui::TApplication application(argc, argv);
    fixtures::TempFolder folder;
    fixtures::writeDisc(fixtures::sampleDisc(), folder.path());

    gui::TForm1 form;
    form.show();
    bool ok = fits(form, "main window");
    form.editor().scan([&] { return std::optional<std::string>(folder.path()); });
    form.StreamsButtonClick();
    ok = fits(*form.StreamsWindow, "streams window") && ok;
    // The main window can come in front of it.
    form.raise();
    form.activateWindow();

    gui::TForm2 about;
    about.showAbout();
    ok = fits(about, "About window") && ok;

    gui::TBrowseForFolder chooser(nullptr);
    chooser.Path = QString::fromStdString(folder.path());
    gui::TFolderDialog dialog(chooser, nullptr);
    dialog.show();
    ok = fits(dialog, "folder dialog") && ok;
    QThreadPool::globalInstance()->waitForDone();
    if (argc > 1) {
        dialog.hide();
        about.hide();
        QCoreApplication::processEvents();
        form.screen()->grabWindow(0).save(QString::fromLocal8Bit(argv[1]));
    }
    return ok ? 0 : 1;
}
