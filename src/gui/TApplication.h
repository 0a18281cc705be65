#pragma once

#include <QApplication>
#include <QString>

namespace gui {

// The application object: its title captions every message box, and it is the one place
// where an exception that ends an event handler is shown to the user.
class TApplication : public QApplication {
    Q_OBJECT
  public:
    TApplication(int& argc, char** argv);

    QString Title() const { return title_; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The error box: error icon, OK button, the message with a final "." where due.
    void ShowException(const QString& message);
    // A box with no icon and an OK button, centred on the screen.
    void MessageBox(const QString& text);

  private:
    QString title_;
};

// The running application object.
TApplication* Application();

}  // namespace gui
