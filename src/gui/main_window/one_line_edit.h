#pragma once

#include <QLineEdit>

namespace gui {

// A one-line edit whose length limit holds for what the user types, pastes or drops, as the
// platform's edit controls have it: an insertion is cut to the room left and refused when
// there is none, deleting is always possible, and text that the program sets through
// setText() is not limited (QLineEdit::maxLength would cut it).
class TEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit TEdit(QWidget* parent = nullptr);

    void setMaxTypedLength(int length) { maxTypedLength_ = length; }
    int maxTypedLength() const { return maxTypedLength_; }

    void setText(const QString& text);

  private:
    class Limit;
    friend class Limit;

    int maxTypedLength_ = 32767;
    bool settingText_ = false;
    QString lastText_;
};

}  // namespace gui
