#pragma once

#include <functional>

class QRadioButton;
class QTableWidget;
class QToolButton;
class QWidget;

namespace gui {

// The order cells of one stream table: in column `defaultColumn` a "По умолчанию" choice, in
// column `moveColumn` an up and a down button, for each of `rows` rows.
class StreamOrderCells {
  public:
    struct Actions {
        std::function<void(int k)> makeDefault;   // row k (1 …) becomes number 1
        std::function<void(int k, int to)> move;  // row k moves to position `to`
    };

    StreamOrderCells(QTableWidget* table, int rows, int defaultColumn, int moveColumn,
                     Actions actions);

    // Row k as the state holds it: the choice checked on row 1 when a default was chosen,
    // everything enabled only within the first `ordered` rows.
    void mirror(int k, bool defaultChosen, int ordered) const;

    QRadioButton* defaultChoice(int k) const;
    QToolButton* upButton(int k) const;
    QToolButton* downButton(int k) const;

  private:
    QTableWidget* table_;
    int defaultColumn_;
    int moveColumn_;
};

}  // namespace gui
