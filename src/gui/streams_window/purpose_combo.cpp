/*
 * Fills a combo box with a catalog's purposes and stores how many there were in a dynamic
 * property. showPurpose uses that count to tell those items from the single extra "код N" item it
 * appends for an undefined value.
 */
#include "streams_window/purpose_combo.h"

namespace gui {

namespace {

const char* const kDefinedProperty = "definedPurposes";

}  // namespace

void makePurposeList(QComboBox* combo, const std::vector<catalog::Purpose>& purposes) {
    for (const catalog::Purpose& purpose : purposes) {
        combo->addItem(QString::fromStdString(purpose.text), purpose.value);
    }
    combo->setProperty(kDefinedProperty, combo->count());
}

void showPurpose(QComboBox* combo, int value) {
    const int defined = combo->property(kDefinedProperty).toInt();
    const int index = combo->findData(value);
    if (index >= 0 && index < defined) {
        combo->setCurrentIndex(index);
        return;
    }
    // At most one item beyond the list, for the value shown now.
    if (combo->count() > defined) combo->removeItem(defined);
    // The extra item always sits at index defined, so showing code 200 after code 150 replaces it
    // rather than adding a second one.
    combo->addItem(QStringLiteral("код %1").arg(value), value);
    combo->setCurrentIndex(defined);
}

int purposeAt(const QComboBox* combo, int index) { return combo->itemData(index).toInt(); }

}  // namespace gui
