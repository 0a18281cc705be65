#pragma once

#include <QIcon>
#include <QString>

namespace gui {

// True when `folder` holds a DVD's information file VIDEO_TS.IFO or a VIDEO_TS folder, in any
// letter case. Reads the folder's listing: may take a while on a large or slow folder.
bool holdsDvd(const QString& folder);

// True for an existing file named *.iso in any letter case: a DVD image.
bool isDiscImage(const QString& path);

// The mark of a DVD folder: the icon theme's optical disc, else a drawn one.
QIcon discIcon();

// The icon of a DVD image file.
QIcon discImageIcon();

}  // namespace gui
