#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace gui {

// A small window of its own that shows a subtitle's picture over its video frame, at the
// frame's size. Hidden when closed, shown again by the next picture.
class SubtitleView : public QWidget {
    Q_OBJECT
  public:
    explicit SubtitleView(QWidget* parent);

    // Shows `image` as the picture of subtitle stream k at `minute`.
    void showPicture(const QImage& image, int k, int minute);
    const QImage& image() const { return image_; }

  private:
    QLabel* picture_;
    QImage image_;
};

}  // namespace gui
