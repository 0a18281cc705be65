// The main block: the application, the main window, then the hidden About window. A DVD
// folder or image given on the command line (trovik PATH) is scanned once the window shows.

#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <exception>

#include "application/TApplication.h"
#include "main_window/Unit1.h"
#include "main_window/Unit2.h"

namespace {

int runProgram(int argc, char** argv) {
    gui::TApplication application(argc, argv);
    gui::Form1 = new gui::TForm1;
    gui::Form2 = new gui::TForm2;
    gui::Form1->show();
    const QStringList arguments = application.arguments();
    if (arguments.size() > 1) {
        const QString path = QFileInfo(arguments.at(1)).absoluteFilePath();
        QTimer::singleShot(0, gui::Form1, [path] {
            try {
                gui::Form1->OpenDisc(path);
            } catch (...) {
                gui::Application()->HandleException(std::current_exception());
            }
        });
    }
    const int status = application.exec();
    delete gui::Form2;
    delete gui::Form1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The event loop hands every exception to the error box (TApplication::notify); this is for
    // one outside it, while the windows are made or destroyed, which has no box to go to.
    try {
        return runProgram(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trovik: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "trovik: unknown error\n");
    }
    return 1;
}
