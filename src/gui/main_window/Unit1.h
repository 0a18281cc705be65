#pragma once

#include <QWidget>
#include <array>

#include "editing/editor.h"

class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace gui {

class TBrowseForFolder;
class TEdit;
class TStreamsWindow;

// 0, 1, 2: where the folder button's blinking stands.
extern int BlinkPhase;

// The main window: the editor's log, language lists and count field, and the buttons that
// run the scan, the write, the About window and the exit. The widgets mirror the editor's
// state and hand the user's edits to it.
class TForm1 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    editing::Editor& editor() { return editor_; }

    QGroupBox* GroupBox1;
    QLabel* Label2;
    QGroupBox* GroupBox2;
    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QCheckBox* CheckBox1;
    QPushButton* BitBtn1;
    QGroupBox* GroupBox3;
    QLabel *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3, *ComboBox4, *ComboBox5, *ComboBox6, *ComboBox7,
        *ComboBox8;
    QLabel* Label11;
    TEdit* Edit1;
    QPushButton* BitBtn2;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    // The title sets of the scanned disc; the movie is chosen by default.
    QComboBox* TitleSetBox;
    QPushButton* UndoButton;
    // Opens the streams window.
    QPushButton* StreamsButton;
    // Made when StreamsButton is first clicked; null until then. A window of its own, not a
    // child: the main window can come in front of it.
    TStreamsWindow* StreamsWindow = nullptr;
    TBrowseForFolder* BrowseForFolder1;
    QTimer* Timer1;
    QTimer* Timer2;

    // ComboBox1 … ComboBox8.
    std::array<QComboBox*, 8> comboBoxes() const;

    void FormCreate();
    void BitBtn1Click();
    void Edit1Change();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void Timer1Timer();
    void Timer2Timer();
    void TitleSetBoxChange(int index);
    void UndoButtonClick();
    void StreamsButtonClick();
    // Scans the DVD folder or image at `path` as if the folder chooser had chosen it: from the
    // command line and from a drop on the window.
    void OpenDisc(const QString& path);
    // True after a folder choice was cancelled (the lists are reset), until a folder is chosen.
    bool choiceCancelled() const { return choiceCancelled_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    // A folder or a DVD image dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void createControls();
    void bindEvents();
    void mirrorState();
    void mirrorTitleSets();
    void mirrorUndo();
    void followLog();
    // False when the user would rather keep edits that are not written.
    bool mayQuit();
    // After a scan: offers to copy the sound backups of damaged information files over them.
    void offerRestore();

    editing::Editor editor_;
    const editing::ScannedDisc* listedDisc_ = nullptr;
    // The disc whose undo records the undo button last looked at.
    const editing::ScannedDisc* undoDisc_ = nullptr;
    bool choiceCancelled_ = false;
    bool quitting_ = false;  // the user let the program end
};

// The write's refusal after a cancelled folder choice.
inline const char* const kRefuseChoiceCancelled =
    "Запись не выполнена: выбор папки отменён, списки сброшены: укажите папку ещё раз";

extern TForm1* Form1;

}  // namespace gui
