/*
 * A separate top-level window with a single label showing a subtitle picture stretched to its
 * frame's display aspect; closing it does not end the application.
 */
#include "playback/subtitle_view.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

namespace gui {

SubtitleView::SubtitleView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SubtitleView"));
    setAttribute(Qt::WA_QuitOnClose, false);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("SubtitlePicture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
}

void SubtitleView::showPicture(const QImage& image, double aspect, int k, int minute) {
    image_ = image;
    // The height is kept and the width is the height times the aspect: 576 high at 16/9 gives 1024
    // wide.
    const QSize shown(static_cast<int>(std::lround(image.height() * aspect)), image.height());
    picture_->setPixmap(
        QPixmap::fromImage(image.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    setFixedSize(shown);
    setWindowTitle(QStringLiteral("Субтитры %1 с минуты %2").arg(k).arg(minute));
    show();
    raise();
}

}  // namespace gui
