/*
 * Tests the main window's language combo boxes. Each one holds only three leading items until its
 * popup first opens, and then the full catalogue from languageItems(). gui::showCode selects a
 * code and adds one extra item past the catalogue for a code the catalogue lacks. Typed letters
 * pick a language both in an open list and in a closed one. The fixture shows the form and enables
 * every list before each test.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QTest>

#include "catalog/languages.h"
#include "main_window/Unit1.h"
#include "main_window/language_combo.h"

namespace {

using catalog::languageItems;

class LanguageList : public ::testing::Test {
  protected:
    void SetUp() override {
        form.show();
        // Lists are numbered from 1 to kLists inclusive, not from 0.
        for (int k = 1; k <= editing::EditorState::kLists; ++k) {
            form.editor().state().setListEnabled(k, true);
        }
    }

    // Types `text` into `widget` one character at a time, as a keyboard would.
    static void type(QWidget* widget, const QString& text) {
        // Key_unknown gives no key code, so only the event text reaches the widget, one character
        // per event. sendEvent delivers each press and release before the next character is sent.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QApplication::sendEvent(widget, &release);
        }
    }

    // The catalogue size as an int, to compare with QComboBox::count and indices.
    int size() const { return static_cast<int>(languageItems().size()); }

    gui::TForm1 form;
    // This works only because form is declared above: it is built first, so ComboBox2 exists when
    // combo is set.
    QComboBox* combo = form.ComboBox2;
};

TEST_F(LanguageList, HoldsTheLeadingItemsUntilFirstUse) {
    for (const QComboBox* list : form.comboBoxes()) {
        // Item 0 is the empty "Не задан" choice and item 2 is English. Item 1 is not checked here.
        ASSERT_EQ(list->count(), 3);
        EXPECT_EQ(list->itemText(0), QStringLiteral("Не задан"));
        EXPECT_EQ(list->itemText(2), QStringLiteral("Английский"));
    }
    // "en" is a leading item, so showing it leaves the count at 3.
    gui::showCode(combo, "en");  // a leading item needs no catalogue
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(gui::codeAt(combo, combo->currentIndex()), "en");

    // Opening the popup is what fills the whole catalogue, in catalogue order.
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_TRUE(combo->view()->isVisible());
    ASSERT_EQ(combo->count(), size());
    for (int i = 0; i < size(); ++i) {
        EXPECT_EQ(combo->itemText(i).toStdString(), languageItems()[i].text);
        EXPECT_EQ(gui::codeAt(combo, i), languageItems()[i].code);
    }
    combo->hidePopup();
    // Filling happens per combo: a second box that was never opened still holds 3.
    EXPECT_EQ(form.ComboBox3->count(), 3);
}

TEST_F(LanguageList, ShowsCodesInsideAndOutsideTheCatalogue) {
    gui::showCode(combo, "de");  // a German stream
    EXPECT_EQ(combo->currentText(), QStringLiteral("Немецкий"));
    // A catalogue code lands at the same index as in the catalogue.
    EXPECT_EQ(combo->currentIndex(), catalog::languageItemIndex("de"));
    EXPECT_EQ(gui::codeAt(combo, combo->currentIndex()), "de");

    gui::showCode(combo, "iw");
    EXPECT_EQ(combo->currentText(), QStringLiteral("Иврит (iw)"));

    // A code outside the catalogue gets one item of its own after it, replaced by the next.
    gui::showCode(combo, "xx");
    // The extra item sits at index size(), just past the last catalogue entry.
    EXPECT_EQ(combo->currentText(), QStringLiteral("код xx"));
    EXPECT_EQ(combo->currentIndex(), size());
    EXPECT_EQ(gui::codeAt(combo, size()), "xx");
    gui::showCode(combo, "qq");
    // "qq" replaces "xx" rather than adding a second item, so the count stays at size() + 1.
    EXPECT_EQ(combo->count(), size() + 1);
    EXPECT_EQ(gui::codeAt(combo, combo->currentIndex()), "qq");
    gui::showCode(combo, "");
    // An empty code drops the extra item again.
    EXPECT_EQ(combo->count(), size());
    EXPECT_EQ(combo->currentText(), QStringLiteral("Не задан"));
    EXPECT_EQ(gui::codeAt(combo, combo->currentIndex()), "");
}

TEST_F(LanguageList, TypingChoosesALanguage) {
    std::vector<std::string> chosen;
    // activated is emitted for user choices, so this records only what typing and Enter pick.
    QObject::connect(combo, &QComboBox::activated,
                     [&](int index) { chosen.push_back(gui::codeAt(combo, index)); });

    // In the open list: the letters move to the first name they begin, Enter chooses it.
    QTest::mouseClick(combo, Qt::LeftButton);
    ASSERT_TRUE(combo->view()->isVisible());
    // The three letters narrow the match to the first name that starts with them.
    type(combo->view(), QStringLiteral("япо"));
    EXPECT_EQ(combo->view()->currentIndex().data().toString(), QStringLiteral("Японский"));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(chosen, std::vector<std::string>{"ja"});
    EXPECT_EQ(combo->currentText(), QStringLiteral("Японский"));

    // On a closed list that was never opened.
    QComboBox* closed = form.ComboBox5;
    QObject::connect(closed, &QComboBox::activated,
                     [&](int index) { chosen.push_back(gui::codeAt(closed, index)); });
    // The closed box is filled and chosen from without its popup opening. Its index matches the
    // catalogue, so the whole catalogue was loaded.
    type(closed, QStringLiteral("нем"));
    EXPECT_EQ(closed->currentText(), QStringLiteral("Немецкий"));
    EXPECT_EQ(chosen.back(), "de");
    EXPECT_EQ(closed->currentIndex(), catalog::languageItemIndex("de"));
}

}  // namespace
