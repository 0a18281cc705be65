// What a player will start with, in the streams window, on the dvdauthor-made disc of tones:
// its commands choose no stream, so players take the first of each; a new default is what
// the write would have them start with.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "main_window/Unit1.h"
#include "streams_window/player_start_label.h"
#include "streams_window/stream_order_cells.h"
#include "streams_window/streams_window.h"

namespace {

const std::string kFolder = std::string(TROVIK_TONE_DISCS) + "/tones/VIDEO_TS";

// The label's text once it is `expected`, or what it was when it did not become so.
void expectLabel(const QLabel* label, const QString& expected) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == expected; }, 20000))
        << label->text().toStdString();
}

TEST(PlayerStart, FollowsTheOrder) {
    gui::TForm1 form;
    form.show();
    form.editor().scan([] { return std::optional<std::string>(kFolder); });
    QTest::mouseClick(form.StreamsButton, Qt::LeftButton);
    gui::TStreamsWindow* window = form.StreamsWindow;
    ASSERT_NE(window, nullptr);
    const QLabel* label = window->StartLabel;
    expectLabel(label, QStringLiteral("Плеер начнёт с: звуковая дорожка 1, без субтитров"));

    QTest::mouseClick(window->audioOrder().defaultChoice(3), Qt::LeftButton);
    expectLabel(label, QStringLiteral("Плеер начнёт с: звуковая дорожка 1, без субтитров; После "
                                      "записи плеер начнёт с: звуковая дорожка 1, без субтитров"));
}

}  // namespace
