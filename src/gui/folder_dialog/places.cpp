/*
 * Builds the first-level places of the folder tree from the current mount table. mountedVolumes
 * turns each valid, ready QStorageInfo entry into a Volume. userPlaces takes that list and
 * returns, in this order, the home folder, the desktop and videos folders, each removable medium,
 * and the root file system. isMedium decides which volumes count as media, mediumName decides what
 * they are called, and themed takes an icon from the desktop theme with a Qt style icon as its
 * fallback.
 */
#include "folder_dialog/places.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>

namespace gui {

namespace {

// The style's standard icon is used only when the icon theme has no icon of that name.
QIcon themed(const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name),
                            QApplication::style()->standardIcon(fallback));
}

// Desktop environments mount what the user plugs in or inserts under these folders (udisks:
// /media/USER/LABEL or /run/media/USER/LABEL; older set-ups /media/cdrom0); discs are also
// known by their file systems wherever they are mounted.
bool isMedium(const Volume& volume) {
    const QString& root = volume.rootPath;
    const bool underMedia =
        root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"));
    const bool disc = volume.fileSystemType == QLatin1String("iso9660") ||
                      volume.fileSystemType == QLatin1String("udf");
    // A medium mounted at "/" itself is left out, because the closing file system entry already
    // lists the root.
    return (underMedia || disc) && root != QLatin1String("/");
}

QString mediumName(const Volume& volume) {
    if (!volume.label.isEmpty()) return volume.label;
    // An unlabelled medium takes the last segment of its mount path, so /run/media/USER/DISK is
    // named "DISK".
    return QFileInfo(volume.rootPath).fileName();
}

}  // namespace

QList<Volume> mountedVolumes() {
    QList<Volume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        // Invalid or not-ready volumes are skipped, so they never become places.
        if (!storage.isValid() || !storage.isReady()) continue;
        volumes.append(
            {storage.rootPath(), storage.name(), QString::fromLatin1(storage.fileSystemType())});
    }
    return volumes;
}

QList<Place> userPlaces(const QList<Volume>& volumes) {
    const QString home = QDir::homePath();
    QList<Place> places{
        {QStringLiteral("Домашняя папка"), home, themed("user-home", QStyle::SP_DirHomeIcon)}};

    // The XDG user folders carry the user's language in their own names ("Видео").
    const auto userFolder = [&](QStandardPaths::StandardLocation location, const char* icon) {
        const QString path = QStandardPaths::writableLocation(location);
        // Nothing is added for an unset location, for a location that resolves to home itself, or
        // for one that is not an existing directory, so home is never listed twice.
        if (path.isEmpty() || path == home || !QFileInfo(path).isDir()) return;
        places.append({QFileInfo(path).fileName(), path, themed(icon, QStyle::SP_DirIcon)});
    };
    userFolder(QStandardPaths::DesktopLocation, "user-desktop");
    userFolder(QStandardPaths::MoviesLocation, "folder-videos");

    for (const Volume& volume : volumes) {
        if (!isMedium(volume)) continue;
        places.append({mediumName(volume), volume.rootPath,
                       themed("drive-removable-media", QStyle::SP_DriveCDIcon)});
    }
    // Always the last entry, after every medium.
    places.append({QStringLiteral("Файловая система"), QDir::rootPath(),
                   themed("drive-harddisk", QStyle::SP_DriveHDIcon)});
    return places;
}

}  // namespace gui
