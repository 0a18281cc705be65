#include "application/TApplication.h"

#include <QMessageBox>
#include <exception>

#include "application/application_title.h"
#include "application/form_layout.h"
#include "application/plain_error.h"
#include "editing/error_text.h"
#include "ifo/error.h"
#include "ifo/io_error.h"

namespace gui {

TApplication::TApplication(int& argc, char** argv)
    : QApplication(argc, argv),
      title_(QString::fromStdString(applicationTitle(argc > 0 ? argv[0] : ""))) {
    // The main window decides when the program ends (its close and "Выход").
    setQuitOnLastWindowClosed(false);
    // The windows' own sans serif from the start: otherwise the first controls made (the log's
    // text document among them) load the platform's default font too, only to be given this one.
    setFont(sansFont(11));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleException(std::current_exception());
    }
    return false;
}

void TApplication::HandleException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ifo::IoError& e) {
        // What happened in plain words first; the system's text stays on a line of its own.
        ShowException(plainHeadline(e) + QLatin1Char('\n') +
                          QString::fromStdString(editing::errorBoxText(e.what())),
                      QString::fromStdString(e.file()), QString::fromStdString(e.hint()));
    } catch (const ifo::Error& e) {
        ShowException(QString::fromUtf8(e.what()), QString::fromStdString(e.file()),
                      QString::fromStdString(e.hint()));
    } catch (const std::exception& e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

void TApplication::ShowException(const QString& message, const QString& file, const QString& hint) {
    QString text = QString::fromStdString(editing::errorBoxText(message.toStdString()));
    if (!file.isEmpty()) text += QLatin1Char('\n') + file;
    if (!hint.isEmpty()) text += QLatin1Char('\n') + hint;
    QMessageBox box(QMessageBox::Critical, title_, text, QMessageBox::Ok, activeWindow());
    box.exec();
}

void TApplication::MessageBox(const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title_, text, QMessageBox::Ok);
    box.adjustSize();
    centreOnScreen(&box);
    box.exec();
}

TApplication* Application() { return qobject_cast<TApplication*>(QCoreApplication::instance()); }

}  // namespace gui
