/*
 * Builds the dialog around a TFolderTree and keeps three views of one choice in step: the tree's
 * current item, the path field and the optional edit box. Selecting in the tree writes the field,
 * and typing in the field moves the tree quietly. Both paths end in offer, which asks the owning
 * TBrowseForFolder whether OK may confirm the choice. The constructor selects the remembered
 * folder and places the dialog before exec shows it, and chosenPath is read after acceptance.
 */
#include "folder_dialog/folder_dialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "application/form_layout.h"
#include "folder_dialog/BrwsFldr.h"
#include "folder_dialog/dvd_folder.h"
#include "folder_dialog/folder_tree.h"

namespace gui {

TFolderDialog::TFolderDialog(TBrowseForFolder& owner, QWidget* parent)
    : QDialog(parent), owner_(owner) {
    setWindowTitle(QStringLiteral("Обзор папок"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);

    if (!owner.Title.isEmpty()) {
        auto* title = new QLabel(owner.Title, this);
        title->setObjectName(QStringLiteral("titleLabel"));
        title->setWordWrap(true);
        layout->addWidget(title);
    }
    // The status line exists only in the old style and only with text; otherwise status_ stays
    // null.
    if (!owner.StatusText.isEmpty() && !owner.NewDialogStyle) {
        status_ = new QLabel(owner.StatusText, this);
        status_->setObjectName(QStringLiteral("statusText"));
        layout->addWidget(status_);
    }

    model_ = new TFolderTree(userPlaces(mountedVolumes()), this);
    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("folderTree"));
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    // Rows measured by the first one only: the view then asks for the icons, and so for the
    // DVD checks, of the rows it shows and no others.
    tree_->setUniformRowHeights(true);
    tree_->setTextElideMode(Qt::ElideMiddle);
    // One column as wide as the view: long names are elided rather than scrolled to.
    tree_->header()->setStretchLastSection(true);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(tree_, 1);

    auto* pathLabel = new QLabel(QStringLiteral("&Путь:"), this);
    pathField_ = new QLineEdit(this);
    pathField_->setObjectName(QStringLiteral("pathField"));
    pathField_->setToolTip(
        QStringLiteral("Путь к папке с DVD или к образу диска: его можно ввести или вставить"));
    pathField_->setClearButtonEnabled(true);
    pathLabel->setBuddy(pathField_);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(pathLabel);
    pathRow->addWidget(pathField_, 1);
    layout->addLayout(pathRow);

    if (owner.EditBox) {
        edit_ = new QLineEdit(this);
        edit_->setObjectName(QStringLiteral("editBox"));
        layout->addWidget(edit_);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setObjectName(QStringLiteral("okButton"));
    ok_->setText(QStringLiteral("ОК"));
    // OK stays off until something is offered and the owner allows it.
    ok_->setEnabled(false);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TFolderDialog::selectionChanged);
    connect(pathField_, &QLineEdit::textEdited, this, &TFolderDialog::pathTyped);
    // Return in the path field confirms only what OK would.
    connect(pathField_, &QLineEdit::returnPressed, this, [this] {
        if (ok_->isEnabled()) accept();
    });

    setSizeGripEnabled(true);
    // Sizes are in 96-dpi pixels, scaled to the screen: at a scale of 1.5 the dialog starts at 630
    // by 660.
    setMinimumSize(scaled(280), scaled(300));
    resize(scaled(420), scaled(440));

    // Ready before it is shown: the remembered folder selected, then placed.
    if (!owner.Path.isEmpty()) select(owner.Path);
    // The dialog is centred on its parent's window, or on the screen when it has no parent. The
    // owner's placing handlers then get the final say.
    if (parent) {
        QRect frame = frameGeometry();
        frame.moveCenter(parent->window()->frameGeometry().center());
        move(frame.topLeft());
    } else {
        centreOnScreen(this);
    }
    owner_.placing(this);
}

void TFolderDialog::select(const QString& path) {
    const QModelIndex index = model_->find(path);
    if (!index.isValid()) return;
    // Ancestors are expanded first so the item can be seen. find may return an ancestor when the
    // path itself is not listed.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent()) {
        tree_->expand(above);
    }
    model_->fetchMore(index);
    tree_->expand(index);
    // Making the item current fires currentChanged, so the field, the edit box and OK follow as if
    // the user had clicked.
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
}

void TFolderDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred once the showing is done: only then does the tree know its height.
    QTimer::singleShot(0, tree_, [this] {
        if (tree_->currentIndex().isValid()) {
            tree_->scrollTo(tree_->currentIndex(), QAbstractItemView::PositionAtCenter);
        }
    });
}

void TFolderDialog::selectionChanged() {
    const QString path = model_->filePath(tree_->currentIndex());
    // setText does not emit textEdited, so pathTyped is not run again from here.
    pathField_->setText(path);
    offer(path);
}

void TFolderDialog::pathTyped(const QString& text) {
    QString path = text.trimmed();
    // A leading tilde stands for the home folder, and relative text is made absolute against the
    // current directory. For example, "~/Videos/" becomes the home path followed by "/Videos".
    if (path.startsWith(QLatin1Char('~'))) path.replace(0, 1, QDir::homePath());
    if (!path.isEmpty()) path = QDir::cleanPath(QDir(path).absolutePath());
    const QModelIndex index = path.isEmpty() ? QModelIndex() : model_->find(path);
    // The tree follows where it can; the field keeps what was typed.
    if (index.isValid() && model_->filePath(index) == path) {
        // Blocking the selection model keeps selectionChanged from overwriting what was typed with
        // the tree's path.
        const QSignalBlocker quiet(tree_->selectionModel());
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
    // A path that does not exist is still offered; the owner's default test then leaves OK off.
    offer(path);
}

void TFolderDialog::offer(const QString& path) {
    selected_ = path;
    if (edit_) edit_->setText(QFileInfo(selected_).fileName());
    bool enableOk = false;
    owner_.selectionChanged(this, selected_, enableOk);
    ok_->setEnabled(enableOk);
}

QString TFolderDialog::chosenPath() const {
    if (edit_) {
        // A folder or image typed in the edit box, relative to the selected folder, wins when
        // it exists.
        const QString typed = edit_->text();
        // A name equal to the selection's own is what offer wrote, not a typed choice. For
        // example, with "/media/disc" selected and "VIDEO_TS" typed, the result is
        // "/media/disc/VIDEO_TS" if that folder exists.
        if (!typed.isEmpty() && typed != QFileInfo(selected_).fileName()) {
            const QString path = QDir(selected_).absoluteFilePath(typed);
            if (QFileInfo(path).isDir() || isDiscImage(path)) return QDir::cleanPath(path);
        }
    }
    return selected_;
}

}  // namespace gui
