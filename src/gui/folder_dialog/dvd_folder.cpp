/*
 * Recognises DVD folders and image files and supplies their icons, drawing a disc when the icon
 * theme has none.
 */
#include "folder_dialog/dvd_folder.h"

#include <QApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

namespace gui {

bool holdsDvd(const QString& folder) {
    // Only the folder's own entries are read, not its subfolders. Hidden and system entries count
    // too, and the first match ends the listing.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        if (name.compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0 &&
            entries.fileInfo().isFile()) {
            return true;
        }
        if (name.compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0 &&
            entries.fileInfo().isDir()) {
            return true;
        }
    }
    return false;
}

bool isDiscImage(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.suffix().compare(QLatin1String("iso"), Qt::CaseInsensitive) == 0;
}

namespace {

// A silver disc with a centre hole, for desktops whose icon theme has none.
QPixmap drawnDisc(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The disc sits half a pixel in from the pixmap's edge. The gradient's focal point lies up and
    // left of the centre, which moves the bright spot off-centre.
    const QRectF disc(0.5, 0.5, size - 1.0, size - 1.0);
    QRadialGradient sheen(disc.center(), size / 2.0,
                          disc.topLeft() + QPointF(size / 3.0, size / 4.0));
    sheen.setColorAt(0.0, QColor(250, 250, 255));
    sheen.setColorAt(0.45, QColor(190, 215, 235));
    sheen.setColorAt(0.7, QColor(225, 200, 235));
    sheen.setColorAt(1.0, QColor(160, 165, 175));
    // The rim and the hole grow with the size: at 32 pixels the rim is 2.5 wide and the hole's
    // radius is 5.76.
    painter.setPen(QPen(QColor(90, 95, 105), size / 16.0 + 0.5));
    painter.setBrush(sheen);
    painter.drawEllipse(disc);
    const double hole = size * 0.18;
    painter.setBrush(QColor(235, 235, 235));
    painter.drawEllipse(disc.center(), hole, hole);
    return pixmap;
}

}  // namespace

QIcon discIcon() {
    if (QIcon::hasThemeIcon(QStringLiteral("media-optical"))) {
        return QIcon::fromTheme(QStringLiteral("media-optical"));
    }
    QIcon drawn;
    // One pixmap is added per common icon size, so QIcon picks the nearest one instead of scaling
    // a single image.
    for (const int size : {16, 22, 32, 48}) drawn.addPixmap(drawnDisc(size));
    return drawn;
}

QIcon discImageIcon() {
    // QIcon::fromTheme returns the disc mark when the theme lacks an image icon.
    return QIcon::fromTheme(QStringLiteral("application-x-cd-image"), discIcon());
}

}  // namespace gui
