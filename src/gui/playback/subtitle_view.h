#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

namespace gui {

// A small window of its own that shows a subtitle's picture over its video frame, at the
// frame's height and its display aspect (a 16:9 frame of 720 × 576 shows 1024 wide). Hidden
// when closed, shown again by the next picture.
class SubtitleView : public QWidget {
    Q_OBJECT
  public:
    explicit SubtitleView(QWidget* parent);

    // Shows `image`, a frame of display aspect `aspect` (width over height), as the picture
    // of subtitle stream k at `minute`.
    void showPicture(const QImage& image, double aspect, int k, int minute);
    // In the frame's own pixels.
    const QImage& image() const { return image_; }

  private:
    QLabel* picture_;
    QImage image_;
};

}  // namespace gui
