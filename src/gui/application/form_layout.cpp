/*
 * Provides layout helpers that scale designed pixel values by the primary screen's logical DPI
 * against 96, and that build fonts at those scaled sizes. They also place windows by centring
 * them, putting them beside a main window within the screen's available area, or pulling them back
 * onto the screen.
 */
#include "application/form_layout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace gui {

double layoutScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // At 144 logical dpi the scale is 1.5, so scaled(10) is 15; with no screen, sizes are used as
    // designed.
    return screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
}

int scaled(int pixels) { return static_cast<int>(std::lround(pixels * layoutScale())); }

QFont sansFont(int pixelHeight, bool bold) {
    QFont font;
    // A sans serif as narrow as the one the windows were designed with, where there is one.
    font.setFamilies(
        {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Sans Serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(scaled(pixelHeight));
    font.setBold(bold);
    return font;
}

QFont namedFont(const QString& family, int pixelHeight, bool bold) {
    QFont font = sansFont(pixelHeight, bold);
    QStringList families = font.families();
    // The requested family is tried first, and the sans fallbacks follow it.
    families.prepend(family);
    font.setFamilies(families);
    return font;
}

void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
}

void fixDialogBorder(QWidget* window, int clientWidth, int clientHeight) {
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // A fixed size together with the fixed-size dialog hint keeps the user from resizing the
    // window.
    window->setFixedSize(scaled(clientWidth), scaled(clientHeight));
}

void centreOnScreen(QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

// Prefers the right of the main frame, then the left, else the side with more room, flush to the
// screen edge; the size is capped to the room. For example, with a room of 0..1919, a main right
// edge of 1199 and a width of 600, right is 720, so x is 1200.
QRect besideFrame(const QRect& room, const QRect& main, QSize client, QSize frame) {
    const int width = std::min(client.width() + frame.width(), room.width());
    const int height = std::min(client.height() + frame.height(), room.height());
    const int right = room.right() - main.right();
    const int left = main.left() - room.left();
    int x = 0;
    if (right >= width) {
        x = main.right() + 1;
    } else if (left >= width) {
        x = main.left() - width;
    } else {
        x = right >= left ? room.right() + 1 - width : room.left();
    }
    // Aligns with the main window's top, then shifts up only as far as needed for the bottom to
    // fit.
    const int y = std::clamp(main.top(), room.top(), room.bottom() + 1 - height);
    return {x, y, width, height};
}

void placeBeside(QWidget* window, const QWidget* main, QSize client) {
    const QScreen* screen = main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // A window not shown yet has no frame: it will get one like the main window's.
    const QSize frame = main->frameGeometry().size() - main->size();
    const QRect placed =
        besideFrame(screen->availableGeometry(), main->frameGeometry(), client, frame);
    // resize takes the client size, so the frame border is taken away from the placed frame.
    window->resize(placed.size() - frame);
    window->move(placed.topLeft());
}

void keepOnScreen(QWidget* window) {
    const QScreen* screen = window->screen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    // A window already fully inside the available area is left alone.
    if (room.contains(frame)) return;
    const QSize border = frame.size() - window->size();
    const QSize fits(std::min(frame.width(), room.width()),
                     std::min(frame.height(), room.height()));
    if (fits != frame.size()) window->resize(fits - border);
    // The left and top edges are clamped so the possibly shrunk frame ends inside the room.
    window->move(std::clamp(frame.left(), room.left(), room.right() + 1 - fits.width()),
                 std::clamp(frame.top(), room.top(), room.bottom() + 1 - fits.height()));
}

// `placed` makes the centring happen only on the first show, so later shows keep wherever the user
// moved the window.
void showModeless(QWidget* window, bool& placed) {
    if (!placed) {
        centreOnScreen(window);
        placed = true;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace gui
