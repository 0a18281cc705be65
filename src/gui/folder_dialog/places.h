#pragma once

#include <QIcon>
#include <QList>
#include <QString>

namespace gui {

// A mounted file system as the dialog needs to know it.
struct Volume {
    QString rootPath;
    QString label;  // empty when the medium has none
    QString fileSystemType;
};

// A first-level entry of the folder tree: where a Linux user starts looking for a folder.
struct Place {
    QString name;
    QString path;
    QIcon icon;
};

// The file systems mounted now.
QList<Volume> mountedVolumes();

// The home folder, the desktop and videos folders (when they exist and differ from home),
// each removable or external medium among `volumes`, and the whole file system.
QList<Place> userPlaces(const QList<Volume>& volumes);

}  // namespace gui
