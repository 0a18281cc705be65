/*
 * Language combo boxes start with only the catalogue's leading items and gain the rest lazily.
 * makeLanguageList adds the leading items and installs a FillOnFirstUse filter, which calls
 * fillLanguageList on the first mouse press, double click, key press or wheel event.
 * fillLanguageList appends the remaining items once, marks the box with a property and removes the
 * filter. showCode selects the state's code, filling the list first when needed, and codeAt reads
 * an item's code back from its data.
 */
#include "main_window/language_combo.h"

#include <QEvent>

#include "catalog/languages.h"

namespace gui {

namespace {

// Marks a box as filled, so the fill runs only once and showCode knows that the slot after the
// catalogue may hold an extra item.
const char* const kFilledProperty = "languageListFilled";
// The filter has no meta-object of its own, so it is found by its name, never by its type.
const char* const kFilterName = "fillLanguageListOnFirstUse";

QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void addItem(QComboBox* combo, const catalog::LanguageEntry& item) {
    combo->addItem(fromCore(item.text), fromCore(item.code));
}

// Fills the list before the combo box handles the first event that could show or move
// through the items, then steps aside.
class FillOnFirstUse : public QObject {
  public:
    explicit FillOnFirstUse(QComboBox* combo) : QObject(combo), combo_(combo) {
        setObjectName(QString::fromLatin1(kFilterName));
    }

  protected:
    // The filter never consumes an event: after filling, it defers to QObject, so the combo box
    // handles the same event with the full list.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::KeyPress:
            case QEvent::Wheel:
                fillLanguageList(combo_);
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QComboBox* combo_;
};

}  // namespace

void makeLanguageList(QComboBox* combo) {
    for (const catalog::LanguageEntry& item : catalog::leadingLanguageItems()) addItem(combo, item);
    combo->installEventFilter(new FillOnFirstUse(combo));
}

void fillLanguageList(QComboBox* combo) {
    if (combo->property(kFilledProperty).toBool()) return;
    const auto& items = catalog::languageItems();
    // Starts after the leading items, which are already in the box, so each item's index equals
    // its index in the catalogue.
    for (std::size_t i = catalog::leadingLanguageItems().size(); i < items.size(); ++i) {
        addItem(combo, items[i]);
    }
    combo->setProperty(kFilledProperty, true);
    // The filter was made with the combo box as its parent, so a search of direct children by name
    // finds it. deleteLater is used because this code can run inside that filter's own
    // eventFilter.
    if (QObject* filter = combo->findChild<QObject*>(QString::fromLatin1(kFilterName),
                                                     Qt::FindDirectChildrenOnly)) {
        combo->removeEventFilter(filter);
        filter->deleteLater();
    }
}

void showCode(QComboBox* combo, const std::string& code, const std::string& stored) {
    const int leading = static_cast<int>(catalog::leadingLanguageItems().size());
    const int index = catalog::languageItemIndex(code);
    // Set when there is no code but a stored value that is not a letter pair; such a value is
    // shown as an item of its own.
    const bool storedBytes = code.empty() && !stored.empty() && !catalog::isLetterPair(stored);
    // Fast path: a leading code on a list not yet filled is selected without filling the list.
    if (index >= 0 && index < leading && !storedBytes &&
        !combo->property(kFilledProperty).toBool()) {
        combo->setCurrentIndex(index);
        return;
    }
    fillLanguageList(combo);
    // At most one item beyond the catalogue, for the code shown now.
    const int extra = static_cast<int>(catalog::languageItems().size());
    // The extra slot is at index languageItems().size(); any earlier extra item is removed first,
    // so at most one extra exists.
    if (combo->count() > extra) combo->removeItem(extra);
    if (storedBytes) {
        // The item's data is empty, so codeAt returns an empty code for it.
        combo->addItem(fromCore(catalog::storedCodeText(stored)), QString());
        combo->setCurrentIndex(extra);
        return;
    }
    if (index >= 0) {
        combo->setCurrentIndex(index);
        return;
    }
    // A code missing from the catalogue (index −1) gets an extra item whose data is that code, so
    // choosing it reports the same code back.
    combo->addItem(fromCore(catalog::languageText(code)), fromCore(code));
    combo->setCurrentIndex(extra);
}

std::string codeAt(const QComboBox* combo, int index) {
    // Gives the item's data as UTF-8; it is empty for the stored-value item and for an index with
    // no item.
    return combo->itemData(index).toString().toStdString();
}

}  // namespace gui
