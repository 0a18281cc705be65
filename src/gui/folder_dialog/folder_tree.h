#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>

#include "folder_dialog/places.h"

namespace gui {

// The tree of the folder dialog: the places at its first level, each listing its folders and
// DVD images (*.iso) when it is expanded. Whether a folder is a DVD folder is found out on
// another thread once the view first shows its row, so a large folder never holds the dialog
// up; the row then gets the disc mark.
class TFolderTree : public QAbstractItemModel {
    Q_OBJECT
  public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        // true for a DVD folder, false for another item, nothing while not yet known.
        DvdRole,
    };

    TFolderTree(const QList<Place>& places, QObject* parent);
    ~TFolderTree() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    QString filePath(const QModelIndex& index) const;

    // The item of `path` under the place that holds it most closely, listing the folders on
    // the way; the deepest listed folder on the way when the path itself is not listed (a
    // hidden folder); invalid when no place holds it.
    QModelIndex find(const QString& path);

    QIcon discMark() const { return discIcon_; }

  private:
    struct Node;
    struct Checks;

    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    void list(Node* node);
    void checkForDvd(Node* node) const;
    void dvdFound(Node* node, bool dvd);

    std::unique_ptr<Node> root_;
    QIcon folderIcon_;
    QIcon discIcon_;
    QIcon imageIcon_;
    std::shared_ptr<Checks> checks_;
};

}  // namespace gui
