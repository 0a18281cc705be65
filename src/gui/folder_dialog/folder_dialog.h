#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace gui {

class TBrowseForFolder;
class TFolderTree;

// The folder dialog that TBrowseForFolder::Execute shows: a tree of the user's places and
// their folders (DVD folders marked, DVD images listed; long names elided in the middle, the
// whole path as a tooltip), an optional status line and edit box, a field to type or paste
// a path, OK and Cancel. Resizable. It reports selection changes and its placing to the
// component.
class TFolderDialog : public QDialog {
    Q_OBJECT
  public:
    TFolderDialog(TBrowseForFolder& owner, QWidget* parent);

    // The folder that OK confirmed.
    QString chosenPath() const;

    // Selects the folder at `path` in the tree, as the user would, and opens it.
    void select(const QString& path);

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void selectionChanged();
    // A path typed or pasted into the path field: chosen when it exists.
    void pathTyped(const QString& text);
    void offer(const QString& path);

    TBrowseForFolder& owner_;
    TFolderTree* model_;
    QTreeView* tree_;
    QLabel* status_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QLineEdit* pathField_;
    QPushButton* ok_;
    QString selected_;
};

}  // namespace gui
