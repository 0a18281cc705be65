/*
 * Builds two cells for each row of a stream table: a default-stream radio button, and a cell
 * holding up and down arrow buttons. Each is wired to the caller's actions with the row's 1-based
 * number k, and row k lives in table row k - 1. The widgets keep no order of their own: mirror
 * sets them from the state on each call. The accessors find them again through the table's cell
 * widgets and the buttons' object names.
 */
#include "streams_window/stream_order_cells.h"

#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QToolButton>

namespace gui {

namespace {

QToolButton* arrow(QWidget* parent, const char* name, Qt::ArrowType type) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(type);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

StreamOrderCells::StreamOrderCells(QTableWidget* table, int rows, int defaultColumn, int moveColumn,
                                   Actions actions)
    : table_(table), defaultColumn_(defaultColumn), moveColumn_(moveColumn) {
    for (int row = 0; row < rows; ++row) {
        // k is captured by value, so each button reports the row it was made for.
        const int k = row + 1;
        auto* choice = new QRadioButton(QStringLiteral("По умолчанию"));
        choice->setObjectName(QStringLiteral("DefaultChoice"));
        choice->setToolTip(QStringLiteral(
            "Сделать дорожку первой: её проигрыватель включает сам, остальные сдвигаются"));
        // Each row's choice stands alone: the state decides which one is checked.
        choice->setAutoExclusive(false);
        table->setCellWidget(row, defaultColumn, choice);
        // With the table as context, the connections end when the table is destroyed.
        QObject::connect(choice, &QRadioButton::clicked, table,
                         [actions, k](bool) { actions.makeDefault(k); });

        auto* cell = new QWidget;
        auto* layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        QToolButton* up = arrow(cell, "UpButton", Qt::UpArrow);
        QToolButton* down = arrow(cell, "DownButton", Qt::DownArrow);
        up->setToolTip(QStringLiteral("Поменять дорожку местами с той, что выше"));
        down->setToolTip(QStringLiteral("Поменять дорожку местами с той, что ниже"));
        layout->addWidget(up);
        layout->addWidget(down);
        table->setCellWidget(row, moveColumn, cell);
        QObject::connect(up, &QToolButton::clicked, table,
                         [actions, k] { actions.move(k, k - 1); });
        QObject::connect(down, &QToolButton::clicked, table,
                         [actions, k] { actions.move(k, k + 1); });
    }
}

QRadioButton* StreamOrderCells::defaultChoice(int k) const {
    return static_cast<QRadioButton*>(table_->cellWidget(k - 1, defaultColumn_));
}

QToolButton* StreamOrderCells::upButton(int k) const {
    return table_->cellWidget(k - 1, moveColumn_)
        ->findChild<QToolButton*>(QStringLiteral("UpButton"));
}

QToolButton* StreamOrderCells::downButton(int k) const {
    return table_->cellWidget(k - 1, moveColumn_)
        ->findChild<QToolButton*>(QStringLiteral("DownButton"));
}

void StreamOrderCells::mirror(int k, bool defaultChosen, int ordered) const {
    QRadioButton* choice = defaultChoice(k);
    // Blocked so that setting the check from the state emits nothing back.
    const QSignalBlocker quiet(choice);
    choice->setChecked(defaultChosen && k == 1);
    choice->setEnabled(k <= ordered);
    // With ordered = 3: row 1 moves only down, row 2 both ways, row 3 only up, and rows 4 on have
    // nothing enabled.
    upButton(k)->setEnabled(k > 1 && k <= ordered);
    downButton(k)->setEnabled(k < ordered);
}

}  // namespace gui
