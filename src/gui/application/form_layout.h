#pragma once

// Lays windows out the way their designer drew them: positions and sizes in pixels at 96 dpi,
// scaled in proportion on screens with other metrics.

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace gui {

// The factor from 96-dpi pixels to this screen's.
double layoutScale();
int scaled(int pixels);

// The platform's sans serif at a pixel height (the designer's negative font height).
QFont sansFont(int pixelHeight, bool bold = false);
// A named family, falling back to the sans serif.
QFont namedFont(const QString& family, int pixelHeight, bool bold = false);

// Puts `widget` at (left, top) of its parent's client area with the given size.
void place(QWidget* widget, int left, int top, int width, int height);

// A new control in `parent`, named as the designer named it and placed as `place` puts it.
template <typename Control>
Control* make(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* control = new Control(parent);
    control->setObjectName(QString::fromLatin1(name));
    place(control, left, top, width, height);
    return control;
}

// The same with a caption (labels, buttons).
template <typename Control>
Control* make(QWidget* parent, const char* name, const QString& caption, int left, int top,
              int width, int height) {
    auto* control = make<Control>(parent, name, left, top, width, height);
    control->setText(caption);
    return control;
}

// A window with a fixed dialog border: a client area of the given size, a close box, no
// resizing and no minimise or maximise box.
void fixDialogBorder(QWidget* window, int clientWidth, int clientHeight);

// Centres a window on the screen it is on.
void centreOnScreen(QWidget* window);

// Where a window of client size `client` and frame `frame` (what its border adds) goes beside
// the window whose frame is `main`, on a screen of room `room`: on the side that has room for
// it, else against the screen's edge on the side with more room; never larger than the room.
QRect besideFrame(const QRect& room, const QRect& main, QSize client, QSize frame);
// Places `window` so, beside the shown window `main`; it may end up smaller than `client`.
void placeBeside(QWidget* window, const QWidget* main, QSize client);

// Moves and shrinks a framed window into its screen's free area where it sticks out: the
// frame a window manager adds is known only once the window is shown.
void keepOnScreen(QWidget* window);

// Shows a window that is made once and hidden when closed: centred the first time, later
// where it was left, and brought forward. `placed` remembers the first showing.
void showModeless(QWidget* window, bool& placed);

}  // namespace gui
