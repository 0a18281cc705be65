#include "main_window/one_line_edit.h"

#include <QValidator>

namespace gui {

// Qt validates a change after making it; the text before it is TEdit::lastText_.
class TEdit::Limit : public QValidator {
  public:
    explicit Limit(TEdit* edit) : QValidator(edit), edit_(edit) {}

    State validate(QString& input, int& pos) const override {
        const QString& before = edit_->lastText_;
        const int limit = edit_->maxTypedLength_;
        if (edit_->settingText_ || input.size() <= limit || input.size() < before.size()) {
            return Acceptable;
        }
        // The characters kept from before: a common start and a common end.
        qsizetype prefix = 0;
        while (prefix < before.size() && prefix < input.size() && before[prefix] == input[prefix]) {
            ++prefix;
        }
        qsizetype suffix = 0;
        while (suffix < before.size() - prefix && suffix < input.size() - prefix &&
               before[before.size() - 1 - suffix] == input[input.size() - 1 - suffix]) {
            ++suffix;
        }
        const qsizetype free = limit - (prefix + suffix);
        if (free <= 0) return Invalid;
        input = input.left(prefix) + input.mid(prefix, free) + input.right(suffix);
        pos = static_cast<int>(prefix + free);
        return Acceptable;
    }

  private:
    TEdit* edit_;
};

TEdit::TEdit(QWidget* parent) : QLineEdit(parent) {
    setValidator(new Limit(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { lastText_ = text; });
}

void TEdit::setText(const QString& text) {
    settingText_ = true;
    QLineEdit::setText(text);
    settingText_ = false;
    // textChanged does not tell when the caller has blocked this edit's signals.
    lastText_ = QLineEdit::text();
}

}  // namespace gui
