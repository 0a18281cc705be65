/*
 * Serves the dialog's tree as a Qt item model over Nodes that it owns. The places form the first
 * level, and each folder is read from disk the first time the view fetches it or find walks
 * through it. Nodes are only ever appended, so a Node pointer serves as an index's internal
 * pointer. A folder's DVD state is asked for lazily from data: a pool thread reads the folder and
 * posts the answer back, and the shared Checks record lets a late answer see that the model is
 * gone.
 */
#include "folder_dialog/folder_tree.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <QThreadPool>
#include <mutex>
#include <vector>

#include "folder_dialog/dvd_folder.h"

namespace gui {

struct TFolderTree::Node {
    // The state is Unknown until a view asks, Asked while a check runs, and then No or Yes. Images
    // start at No and are never checked.
    enum class Dvd { Unknown, Asked, No, Yes };

    QString name;
    QString path;
    QIcon placeIcon;  // places only
    Node* parent = nullptr;
    int row = 0;
    bool image = false;
    // Set once the folder has been read, even when it held nothing, so it is never read twice.
    bool listed = false;
    Dvd dvd = Dvd::Unknown;
    std::vector<std::unique_ptr<Node>> children;
};

// What the checks running on other threads share with the model: they report to it only
// while it lives.
struct TFolderTree::Checks {
    std::mutex mutex;
    TFolderTree* model = nullptr;
};

TFolderTree::TFolderTree(const QList<Place>& places, QObject* parent)
    : QAbstractItemModel(parent),
      root_(std::make_unique<Node>()),
      folderIcon_(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      discIcon_(discIcon()),
      imageIcon_(discImageIcon()),
      checks_(std::make_shared<Checks>()) {
    // The root is never read from disk: its children are the places.
    checks_->model = this;
    root_->listed = true;
    for (const Place& place : places) {
        auto node = std::make_unique<Node>();
        node->name = place.name;
        node->path = place.path;
        node->placeIcon = place.icon;
        node->parent = root_.get();
        node->row = static_cast<int>(root_->children.size());
        root_->children.push_back(std::move(node));
    }
}

TFolderTree::~TFolderTree() {
    // While the lock is held no check can be posting. Once model is null, checks still running
    // drop their answer.
    const std::lock_guard lock(checks_->mutex);
    checks_->model = nullptr;
}

TFolderTree::Node* TFolderTree::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex TFolderTree::indexOf(const Node* node) const {
    if (node == root_.get()) return {};
    return createIndex(node->row, 0, node);
}

QModelIndex TFolderTree::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || row >= static_cast<int>(node->children.size())) return {};
    return indexOf(node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex TFolderTree::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return indexOf(nodeOf(child)->parent);
}

int TFolderTree::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    return static_cast<int>(nodeOf(parent)->children.size());
}

int TFolderTree::columnCount(const QModelIndex&) const { return 1; }

bool TFolderTree::hasChildren(const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    if (node->image) return false;
    // A folder not listed yet shows its expander; listing tells.
    return !node->listed || !node->children.empty();
}

bool TFolderTree::canFetchMore(const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    return !node->image && !node->listed;
}

void TFolderTree::fetchMore(const QModelIndex& parent) { list(nodeOf(parent)); }

void TFolderTree::list(Node* node) {
    if (node->image || node->listed) return;
    node->listed = true;
    // The *.iso filter applies only to files, because AllDirs lists every folder whatever its
    // name. Folders come first, then names in locale order ignoring case. Hidden folders are not
    // listed.
    QDir folder(node->path, QStringLiteral("*.iso"),
                QDir::Name | QDir::IgnoreCase | QDir::LocaleAware | QDir::DirsFirst,
                QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    const QFileInfoList entries = folder.entryInfoList();
    // An empty folder stays marked as listed with no rows, so hasChildren then drops its expander.
    if (entries.isEmpty()) return;
    beginInsertRows(indexOf(node), 0, static_cast<int>(entries.size()) - 1);
    for (const QFileInfo& entry : entries) {
        auto child = std::make_unique<Node>();
        child->name = entry.fileName();
        child->path = entry.absoluteFilePath();
        child->image = !entry.isDir();
        if (child->image) child->dvd = Node::Dvd::No;
        child->parent = node;
        child->row = static_cast<int>(node->children.size());
        node->children.push_back(std::move(child));
    }
    endInsertRows();
}

void TFolderTree::checkForDvd(Node* node) const {
    // The node is marked before the check starts, so further data calls for the same row start no
    // second check.
    node->dvd = Node::Dvd::Asked;
    QThreadPool::globalInstance()->start([checks = checks_, node, path = node->path] {
        {
            const std::lock_guard lock(checks->mutex);
            if (!checks->model) return;  // the dialog closed before the check began
        }
        // The folder is read outside the lock, so a slow listing never holds up the model's
        // destructor.
        const bool dvd = holdsDvd(path);
        const std::lock_guard lock(checks->mutex);
        if (TFolderTree* model = checks->model) {
            // The answer is posted while the lock is held, so the model cannot be destroyed
            // between the test and the post. The queued call runs on the model's thread, which is
            // where nodes are changed.
            QMetaObject::invokeMethod(
                model, [model, node, dvd] { model->dvdFound(node, dvd); }, Qt::QueuedConnection);
        }
    });
}

void TFolderTree::dvdFound(Node* node, bool dvd) {
    node->dvd = dvd ? Node::Dvd::Yes : Node::Dvd::No;
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index, {Qt::DecorationRole, DvdRole});
}

QVariant TFolderTree::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    Node* node = nodeOf(index);
    switch (role) {
        case Qt::DisplayRole:
            return node->name;
        case Qt::ToolTipRole:
        case PathRole:
            return node->path;
        case Qt::DecorationRole:
        case DvdRole:
            // The first request for the icon starts the check, so only rows the view actually
            // draws get read.
            if (node->dvd == Node::Dvd::Unknown) checkForDvd(node);
            if (role == DvdRole) {
                if (node->dvd == Node::Dvd::Yes || node->dvd == Node::Dvd::No) {
                    return node->dvd == Node::Dvd::Yes;
                }
                return {};
            }
            // The icons take precedence in this order: disc mark, image icon, the place's own
            // icon, then the plain folder icon.
            if (node->dvd == Node::Dvd::Yes) return discIcon_;
            if (node->image) return imageIcon_;
            return node->placeIcon.isNull() ? folderIcon_ : node->placeIcon;
        default:
            return {};
    }
}

Qt::ItemFlags TFolderTree::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QString TFolderTree::filePath(const QModelIndex& index) const {
    return index.isValid() ? nodeOf(index)->path : QString();
}

QModelIndex TFolderTree::find(const QString& path) {
    // With places "/" and "<home>", the path "<home>/Videos" goes to the home place, the longest
    // base that holds it; the root place holds every path. Appending '/' keeps "<home>2" from
    // matching "<home>".
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    Node* place = nullptr;
    for (const auto& candidate : root_->children) {
        const QString& base = candidate->path;
        const bool holds = target == base || base == QDir::rootPath() ||
                           target.startsWith(base + QLatin1Char('/'));
        if (holds && (!place || base.size() > place->path.size())) place = candidate.get();
    }
    if (!place) return {};
    Node* node = place;
    for (const QString& name :
         target.mid(place->path.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        list(node);
        Node* next = nullptr;
        for (const auto& child : node->children) {
            if (child->name == name) next = child.get();
        }
        if (!next) break;
        node = next;
    }
    return indexOf(node);
}

}  // namespace gui
