#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QWidget;

namespace gui {

class TBrowseForFolder;

// The selection changed: `Path` is the newly selected folder (empty when the item has none);
// `EnableOk` says whether OK may confirm it (an existing directory or *.iso file), and may
// be changed.
using TOnSelChanged =
    std::function<void(TBrowseForFolder* Sender, const QString& Path, bool& EnableOk)>;
// The dialog is about to be placed; Left and Top may be changed.
using TOnSetPosition =
    std::function<void(TBrowseForFolder* Sender, int& Left, int& Top, int Width, int Height)>;

// Asks the user for a folder (or a DVD image file) in a dialog modal to the whole program. A
// component without a window of its own, owned by its form; it remembers the last folder
// chosen and opens the dialog there the next time.
class TBrowseForFolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Path MEMBER Path)
    Q_PROPERTY(QString StatusText MEMBER StatusText)
    Q_PROPERTY(QString Title MEMBER Title)
    Q_PROPERTY(bool NewDialogStyle MEMBER NewDialogStyle)
    Q_PROPERTY(bool EditBox MEMBER EditBox)
  public:
    explicit TBrowseForFolder(QObject* owner);

    // Shows the dialog; true when the user confirmed a folder (then in Path), false when the
    // dialog was cancelled (Path unchanged).
    bool Execute();

    QString Path;
    QString StatusText;
    TOnSelChanged OnSelChanged;
    QString Title;
    bool NewDialogStyle = false;
    bool EditBox = false;
    TOnSetPosition OnSetPosition;

    // The dialog while a selection change is handled, null at all other times.
    QWidget* DialogHandle() const { return dialogHandle_; }

  protected:
    // For descendants; called after OnSelChanged and OnSetPosition.
    virtual void SelChanged(const QString& Path, bool& EnableOk);
    virtual void SetPosition(int& Left, int& Top, int Width, int Height);

  private:
    friend class TFolderDialog;
    void selectionChanged(QWidget* dialog, const QString& path, bool& enableOk);
    void placing(QWidget* dialog);

    QWidget* dialogHandle_ = nullptr;
};

}  // namespace gui
