#pragma once

#include <QWidget>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace gui {

class TRxLabel;

// The program's web page, the caption of the About window's link and what a click opens.
inline constexpr const char* kHomePage = "http://www.example.com/content/view/287/50/";

// The About window: created hidden, shown without blocking the main window, one instance
// that keeps its place between showings.
class TForm2 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm2(QWidget* parent = nullptr);

    // Shows the window, or brings it forward when it is shown already; centred on the screen
    // the first time, where it was last closed afterwards.
    void showAbout();

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    TRxLabel* RxLabel1;
    QPushButton* Button1;

    void RxLabel1Click();
    void Button1Click();

  protected:
    // Escape and Enter close the window, as they close a dialog.
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool placed_ = false;
};

extern TForm2* Form2;

}  // namespace gui
