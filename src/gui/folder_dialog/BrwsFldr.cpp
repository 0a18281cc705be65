/*
 * Runs the folder dialog for the component and relays its events. Each selection change and the
 * placing go first to the assignable handler and then to the virtual method, so a descendant has
 * the last word.
 */
#include "folder_dialog/BrwsFldr.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

#include "folder_dialog/dvd_folder.h"
#include "folder_dialog/folder_dialog.h"

namespace gui {

TBrowseForFolder::TBrowseForFolder(QObject* owner) : QObject(owner) {}

void TBrowseForFolder::SelChanged(const QString&, bool&) {}

void TBrowseForFolder::SetPosition(int&, int&, int, int) {}

bool TBrowseForFolder::Execute() {
    dialogHandle_ = nullptr;
    TFolderDialog dialog(*this, QApplication::activeWindow());
    // Path is written only on acceptance, so a cancelled dialog keeps the last choice.
    if (dialog.exec() != QDialog::Accepted) return false;
    Path = dialog.chosenPath();
    return true;
}

void TBrowseForFolder::selectionChanged(QWidget* dialog, const QString& path, bool& enableOk) {
    // The guard clears the handle on every way out, even if a handler throws, so DialogHandle is
    // null outside this call.
    struct HandleGuard {
        QWidget*& handle;
        ~HandleGuard() { handle = nullptr; }
    } guard{dialogHandle_};
    dialogHandle_ = dialog;
    enableOk = !path.isEmpty() && (QFileInfo(path).isDir() || isDiscImage(path));
    if (OnSelChanged) OnSelChanged(this, path, enableOk);
    SelChanged(path, enableOk);
}

void TBrowseForFolder::placing(QWidget* dialog) {
    const QRect frame = dialog->frameGeometry();
    int left = frame.left();
    int top = frame.top();
    if (OnSetPosition) OnSetPosition(this, left, top, frame.width(), frame.height());
    SetPosition(left, top, frame.width(), frame.height());
    // Width and height are passed by value, so handlers can move the dialog but not resize it. It
    // moves only when a handler changed the position.
    if (left != frame.left() || top != frame.top()) dialog->move(left, top);
}

}  // namespace gui
