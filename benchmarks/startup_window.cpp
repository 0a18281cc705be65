// Starts as the desktop program's main block does (or, built with BARE_WINDOW, as a bare Qt
// window of the main window's size) and ends once the main window is shown and painted, so
// that scripts/measure.sh can compare the two processes' time and peak memory.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifndef BARE_WINDOW
#include "application/TApplication.h"
#include "main_window/Unit1.h"
#include "main_window/Unit2.h"
#endif

namespace {

// Ends the event loop after the window's first exposure, once its paint has run.
class EndWhenExposed : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }
};

void showUntilExposed(QWidget& window, EndWhenExposed& ender) {
    window.winId();  // creates the native window to watch
    window.windowHandle()->installEventFilter(&ender);
    window.show();
}

}  // namespace

int main(int argc, char** argv) {
    EndWhenExposed ender;
#ifdef BARE_WINDOW
    QApplication application(argc, argv);
    QWidget window;
    window.setFixedSize(746, 432);
    showUntilExposed(window, ender);
    return application.exec();
#else
    gui::TApplication application(argc, argv);
    gui::Form1 = new gui::TForm1;
    gui::Form2 = new gui::TForm2;
    showUntilExposed(*gui::Form1, ender);
    const int status = application.exec();
    delete gui::Form2;
    delete gui::Form1;
    return status;
#endif
}
