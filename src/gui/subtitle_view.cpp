/*
 * Builds a separate top-level window holding one borderless label, and on each call fills it with
 * a subtitle picture, sizes the window exactly to the image and titles it with the stream number
 * and minute.
 */
#include "subtitle_view.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace gui {

SubtitleView::SubtitleView(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("SubtitleView"));
    // Closing this window must not end the application, even when it is the last one visible.
    setAttribute(Qt::WA_QuitOnClose, false);
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("SubtitlePicture"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture_);
}

void SubtitleView::showPicture(const QImage& image, int k, int minute) {
    image_ = image;
    picture_->setPixmap(QPixmap::fromImage(image));
    setFixedSize(image.size());
    setWindowTitle(QStringLiteral("Субтитры %1 с минуты %2").arg(k).arg(minute));
    show();
    raise();
}

}  // namespace gui
