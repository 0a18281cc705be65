/*
 * The About window builds its caption labels, a link label and a close button at fixed positions.
 * The link opens the program's web page in the desktop's browser, and the button, Escape, Return
 * and Enter all close the window. Closing only hides it, and showAbout shows it again through
 * showModeless, which is handed placed_ along with the window.
 */
#include "main_window/Unit2.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "application/TApplication.h"
#include "application/form_layout.h"
#include "main_window/rx_label.h"

namespace gui {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("о программе"));
    fixDialogBorder(this, 348, 212);
    setFont(sansFont(11));
    // Closing it only hides it; the main window alone ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);

    GroupBox1 = make<QGroupBox>(this, "GroupBox1", 4, 2, 343, 209);
    Label1 = make<QLabel>(GroupBox1, "Label1", QStringLiteral("Trovik / Простейший редактор ДВД"),
                          18, 20, 307, 16);
    Label1->setFont(sansFont(13, true));
    Label2 = make<QLabel>(GroupBox1, "Label2", QStringLiteral("версия 1.0"), 142, 50, 54, 13);
    Label3 = make<QLabel>(GroupBox1, "Label3", QStringLiteral("автор — Зорвест"), 116, 78, 109, 13);
    Label4 = make<QLabel>(GroupBox1, "Label4", QStringLiteral("страничка программы:"), 114, 104,
                          117, 13);
    RxLabel1 =
        make<TRxLabel>(GroupBox1, "RxLabel1", QString::fromLatin1(kHomePage), 50, 132, 241, 13);
    Button1 = make<QPushButton>(GroupBox1, "Button1", QStringLiteral("Закрыть"), 138, 162, 75, 25);
    // As the default button, it is the one a dialog-style Enter would trigger.
    Button1->setDefault(true);

    connectHandler(RxLabel1, &TRxLabel::clicked, this, &TForm2::RxLabel1Click);
    connectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::showAbout() { showModeless(this, placed_); }

void TForm2::RxLabel1Click() {
    // Whether a browser opened is not the program's concern; a failure shows nothing.
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(kHomePage)));
}

void TForm2::Button1Click() { close(); }

void TForm2::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // All three keys take the same path as the close button, and the event is not passed
            // on to QWidget.
            Button1Click();
            return;
        default:
            // Every other key gets QWidget's usual handling.
            QWidget::keyPressEvent(event);
    }
}

}  // namespace gui
