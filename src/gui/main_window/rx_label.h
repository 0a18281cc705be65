#pragma once

#include <QLabel>

namespace gui {

// A caption drawn with a one-pixel shadow up and to the left in the button-highlight colour,
// that reports clicks: the About window's link.
class TRxLabel : public QLabel {
    Q_OBJECT
  public:
    explicit TRxLabel(QWidget* parent = nullptr);

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace gui
