#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;

namespace gui {

class TBrowseForFolder;

// The folder dialog that TBrowseForFolder::Execute shows: a tree of the file system's
// folders from its root, an optional status line and edit box, OK and Cancel. It reports
// selection changes and its placing to the component.
class TFolderDialog : public QDialog {
    Q_OBJECT
  public:
    TFolderDialog(TBrowseForFolder& owner, QWidget* parent);

    // The folder that OK confirmed.
    QString chosenPath() const;

    // Selects the folder at `path` in the tree, as the user would.
    void select(const QString& path);

  private:
    void selectionChanged();

    TBrowseForFolder& owner_;
    QFileSystemModel* model_;
    QTreeView* tree_;
    QLabel* status_ = nullptr;
    QLineEdit* edit_ = nullptr;
    QPushButton* ok_;
    QString selected_;
};

}  // namespace gui
