#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <functional>

namespace fixtures {

// Where a guard was made, for its failure message. (std::source_location is not in every
// compiler the project builds with; these builtins are.)
struct MadeAt {
    const char* file;
    int line;
};

// While it lives, answers the next modal widget of type Modal that opens (a dialog shown by
// exec() blocks the test until it is answered) by calling `answer` with it. Keep it alive
// across the action that opens the dialog: when it goes, it stops looking, and fails the test
// if no such dialog came.
template <typename Modal>
class WhenModal {
  public:
    [[nodiscard]] explicit WhenModal(std::function<void(Modal*)> answer,
                                     MadeAt where = {__builtin_FILE(), __builtin_LINE()})
        : where_(where) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer = std::move(answer)] {
            if (auto* modal = qobject_cast<Modal*>(QApplication::activeModalWidget())) {
                timer_.stop();
                answered_ = true;
                answer(modal);
            }
        });
        timer_.start();
    }
    ~WhenModal() {
        timer_.stop();
        if (!answered_) {
            ADD_FAILURE_AT(where_.file, where_.line)
                << "the awaited " << Modal::staticMetaObject.className() << " never opened";
        }
    }
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;

  private:
    QTimer timer_;
    bool answered_ = false;
    MadeAt where_;
};

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int shown = 0;
};

// Answers the next message box with OK, recording what it showed in `seen` (which must outlive
// the guard).
[[nodiscard]] inline WhenModal<QMessageBox> answerBox(SeenBox& seen,
                                                      MadeAt where = {__builtin_FILE(),
                                                                      __builtin_LINE()}) {
    return WhenModal<QMessageBox>(
        [&seen](QMessageBox* box) {
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            ++seen.shown;
            box->button(QMessageBox::Ok)->click();
        },
        where);
}

// Answers the next message box by clicking its button named `button`, recording its text in
// `text` (which must outlive the guard).
[[nodiscard]] inline WhenModal<QMessageBox> answerQuestion(QString& text, const char* button,
                                                           MadeAt where = {__builtin_FILE(),
                                                                           __builtin_LINE()}) {
    return WhenModal<QMessageBox>(
        [&text, button](QMessageBox* box) {
            text = box->text();
            auto* chosen = box->findChild<QAbstractButton*>(QString::fromLatin1(button));
            ASSERT_NE(chosen, nullptr) << button << " in: " << text.toStdString();
            chosen->click();
        },
        where);
}

}  // namespace fixtures
