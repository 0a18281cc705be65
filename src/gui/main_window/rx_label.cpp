/*
 * Draws its caption twice, one pixel up and left in the palette's Light colour and then in place
 * in its text colour so that it looks raised, and emits clicked() when a left-button release lands
 * inside it.
 */
#include "main_window/rx_label.h"

#include <QMouseEvent>
#include <QPainter>

namespace gui {

TRxLabel::TRxLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));  // navy
    setPalette(colours);
}

void TRxLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    const QRect area = contentsRect();
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(area.translated(-1, -1), static_cast<int>(alignment()), text());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, static_cast<int>(alignment()), text());
}

void TRxLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the label and released outside it is not a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace gui
