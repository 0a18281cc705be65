/*
 * The application object catches any exception that escapes event delivery and shows it in an
 * error box captioned with the executable-derived title. It also offers a plain, centred message
 * box.
 */
#include "TApplication.h"

#include <QMessageBox>
#include <exception>

#include "editing/message_text.h"
#include "form_layout.h"

namespace gui {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(QString::fromStdString(editing::applicationTitle(argc > 0 ? argv[0] : ""))) {
    // The main window decides when the program ends (its close and "Выход").
    setQuitOnLastWindowClosed(false);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // If a handler throws, the exception is shown and false is returned, so the event counts
        // as not handled.
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
    }
    return false;
}

void TApplication::HandleException(std::exception_ptr error) {
    try {
        // The exception is rethrown so its what() text can be read; anything that is not a
        // std::exception gets a fixed text.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

void TApplication::ShowException(const QString& message) {
    QMessageBox box(QMessageBox::Critical, title_,
                    QString::fromStdString(editing::errorBoxText(message.toStdString())),
                    QMessageBox::Ok, activeWindow());
    box.exec();
}

void TApplication::MessageBox(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
    box.adjustSize();
    // Centred after adjustSize, so the frame being centred has its final size.
    centreOnScreen(&box);
    box.exec();
}

TApplication* Application() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

}  // namespace gui
