#pragma once

#include <QComboBox>
#include <string>

namespace gui {

// A language list on a QComboBox. Item i is catalog::languageItems()[i]; a code outside the
// catalogue gets one more item, "код xx", at the end. The list starts with the leading items
// only and takes in the whole catalogue the first time it is needed (the user presses a mouse
// button or a key on it, turns the wheel over it, or a code beyond the leading items is shown),
// so that a window with lists costs no catalogue until one is used.
void makeLanguageList(QComboBox* combo);

// Fills the list with the whole catalogue, once.
void fillLanguageList(QComboBox* combo);

// Selects the item for `code` ("" for "Не задан"), adding "код xx" for a code outside the
// catalogue. With no code chosen, a stored code of bytes that are no letters (`stored`, as
// the scan read it) gets an item of its own, "код ff ff", which keeps the stored bytes.
void showCode(QComboBox* combo, const std::string& code, const std::string& stored = {});

// The code of item `index`: "" for "Не задан" and for an index with no item.
std::string codeAt(const QComboBox* combo, int index);

}  // namespace gui
