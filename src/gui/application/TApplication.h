#pragma once

#include <QApplication>
#include <QString>
#include <exception>

namespace gui {

// The application object: its title captions every message box, and it is the one place
// where an exception that ends an event handler is shown to the user.
class TApplication : public QApplication {
    Q_OBJECT
  public:
    TApplication(int& argc, char** argv);

    QString Title() const { return title_; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the exception that ended a handler in the error box.
    void HandleException(std::exception_ptr error);

    // The error box: error icon, OK button, the message with a final "." where due, and the
    // file it concerns and any advice each on its own line below.
    void ShowException(const QString& message, const QString& file = {}, const QString& hint = {});
    // A box with no icon and an OK button, centred on the screen.
    void MessageBox(const QString& text);

  private:
    QString title_;
};

// The running application object.
TApplication* Application();

// Connects `signal` to a handler of `receiver`. An exception that ends the handler goes to the
// application object here, at the slot, rather than unwinding through Qt's event delivery,
// whose frames would skip their clean-up.
template <typename Sender, typename Signal, typename Receiver, typename Handler>
void connectHandler(Sender* sender, Signal signal, Receiver* receiver, Handler handler) {
    QObject::connect(sender, signal, receiver, [receiver, handler] {
        try {
            (receiver->*handler)();
        } catch (...) {
            Application()->HandleException(std::current_exception());
        }
    });
}

}  // namespace gui
