// The main block: the application, the main window, then the hidden About window. A DVD
// folder or image given on the command line (trovik PATH) is scanned once the window shows.

#include <QFileInfo>
#include <QTimer>
#include <exception>

#include "TApplication.h"
#include "Unit1.h"
#include "Unit2.h"

int main(int argc, char** argv) {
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
