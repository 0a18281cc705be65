#pragma once

#include <QString>

#include "editing/disc.h"

namespace gui {

// What "Отменить запись" would undo on `disc`, as its tooltip says it: the files the last
// write changed. Empty when the disc has no write to undo.
QString undoOffer(const editing::ScannedDisc& disc);

}  // namespace gui
