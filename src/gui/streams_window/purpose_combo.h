#pragma once

#include <QComboBox>
#include <vector>

#include "catalog/purposes.h"

namespace gui {

// A purpose list on a QComboBox: the texts of `purposes`, each item holding its value. A value
// the format does not define gets one more item, "код N", at the end.
void makePurposeList(QComboBox* combo, const std::vector<catalog::Purpose>& purposes);

// Selects the item for `value`, adding "код N" for a value outside the list.
void showPurpose(QComboBox* combo, int value);

// The value of item `index`.
int purposeAt(const QComboBox* combo, int index);

}  // namespace gui
