/*
 * Stores the last chosen folder in the per-user INI settings and returns it only while it still
 * exists, otherwise an empty string, so the dialog never opens at a vanished folder.
 */
#include "folder_dialog/last_folder.h"

#include <QFileInfo>
#include <QSettings>

namespace gui {

namespace {

constexpr auto kKey = "folderDialog/lastFolder";

QSettings settings() {
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("trovik"),
                     QStringLiteral("trovik"));
}

}  // namespace

QString rememberedFolder() {
    const QString path = settings().value(QLatin1String(kKey)).toString();
    return QFileInfo::exists(path) ? path : QString();
}

void rememberFolder(const QString& path) { settings().setValue(QLatin1String(kKey), path); }

}  // namespace gui
