/*
 * Drives the folder chooser and the About window through real widgets. Each FolderChooser test
 * queues a lambda through whenModal and then calls chooser.Execute(). The lambda runs once the
 * TFolderDialog is the active modal widget. It finds the dialog's widgets by object name, selects
 * a path and closes the dialog with OK or reject. The test then checks what the chooser holds
 * afterwards: Path, what its handlers were called with, and DialogHandle. The About test checks
 * the window's fixed look, that repeated showAbout calls keep one window in its place, and that a
 * click on the label hands the home page URL to QDesktopServices.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "BrwsFldr.h"
#include "Unit2.h"
#include "folder_dialog.h"
#include "gui_helpers.h"
#include "rx_label.h"
#include "temp_folder.h"

namespace {

using gui::TBrowseForFolder;
using gui::TFolderDialog;

struct DialogView {
    QString selected;
    bool okEnabled = false;
    QPoint position;
    bool hasEditBox = false;
};

class FolderChooser : public ::testing::Test {
  protected:
    // Executes the chooser; while the dialog is open, `inDialog` looks at it and answers it.
    bool execute(const std::function<void(TFolderDialog*)>& inDialog) {
        // Queued before Execute because the timer set up by whenModal fires only once the dialog
        // is open and its event loop runs, so inDialog always sees the dialog open.
        fixtures::whenModal<TFolderDialog>(inDialog);
        return chooser.Execute();
    }

    // Both helpers rely on the dialog naming its widgets okButton and folderTree; renaming them in
    // the dialog breaks every test here.
    static QPushButton* ok(TFolderDialog* dialog) {
        return dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
    }
    static QString selected(TFolderDialog* dialog) {
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("folderTree"));
        // The selection is the tree's current index turned back into a path through the tree's
        // QFileSystemModel.
        return qobject_cast<QFileSystemModel*>(tree->model())->filePath(tree->currentIndex());
    }

    fixtures::TempFolder folder;
    QObject owner;
    // Declared after owner, so it is destroyed before its owner.
    TBrowseForFolder chooser{&owner};
};

TEST_F(FolderChooser, OkOnlyWhileAnExistingDirectoryIsSelected) {
    // What the component decides before any handler speaks, per selected path.
    std::vector<std::pair<QString, bool>> decisions;
    // The handler only records and leaves enableOk as the component set it, so each pair shows the
    // component's own decision for that path.
    chooser.OnSelChanged = [&](TBrowseForFolder*, const QString& path, bool& enableOk) {
        decisions.emplace_back(path, enableOk);
    };
    // Starts true so that the check below fails if the lambda never ran.
    bool hasEditBox = true;
    bool okEnabled = false;
    const bool confirmed = execute([&](TFolderDialog* dialog) {
        hasEditBox = dialog->findChild<QWidget*>(QStringLiteral("editBox")) != nullptr;
        dialog->select(QString::fromStdString(folder.path()));
        okEnabled = ok(dialog)->isEnabled();
        ok(dialog)->click();
    });
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(okEnabled);
    ASSERT_FALSE(decisions.empty());
    EXPECT_EQ(decisions.back(), std::make_pair(QString::fromStdString(folder.path()), true));
    // Every recorded decision, including those for intermediate selections, must equal whether the
    // path is an existing directory.
    for (const auto& [path, enableOk] : decisions) EXPECT_EQ(enableOk, QFileInfo(path).isDir());
    EXPECT_FALSE(hasEditBox);
    // Confirming with OK copies the selected folder into Path.
    EXPECT_EQ(chooser.Path, QString::fromStdString(folder.path()));
}

// A Path set before Execute is preselected in the tree and already enables OK; selecting the root
// and then rejecting leaves Path as it was.
TEST_F(FolderChooser, SecondExecutePreselectsTheLastFolderAndCancelKeepsIt) {
    const QString path = QString::fromStdString(folder.path());
    chooser.Path = path;
    QString preselected;
    bool okEnabled = false;
    const bool confirmed = execute([&](TFolderDialog* dialog) {
        preselected = selected(dialog);
        okEnabled = ok(dialog)->isEnabled();
        dialog->select(QDir::rootPath());
        dialog->reject();
    });
    EXPECT_FALSE(confirmed);
    EXPECT_EQ(preselected, path);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(chooser.Path, path);
}

TEST_F(FolderChooser, SelectionHandlerDecidesOkAndSeesTheDialog) {
    std::vector<QString> paths;
    QWidget* handleDuringEvent = nullptr;
    // Setting enableOk to false overrides the component, so OK stays disabled even for an existing
    // folder.
    chooser.OnSelChanged = [&](TBrowseForFolder* sender, const QString& path, bool& enableOk) {
        EXPECT_EQ(sender, &chooser);
        paths.push_back(path);
        handleDuringEvent = sender->DialogHandle();
        enableOk = false;
    };
    // Starts true so that a false value can only come from the dialog's button.
    bool okEnabled = true;
    QWidget* dialogSeen = nullptr;
    execute([&](TFolderDialog* dialog) {
        dialogSeen = dialog;
        dialog->select(QString::fromStdString(folder.path()));
        okEnabled = ok(dialog)->isEnabled();
        dialog->reject();
    });
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.back(), QString::fromStdString(folder.path()));
    EXPECT_EQ(handleDuringEvent, dialogSeen);
    // The handle is the open dialog during the event and nullptr once Execute has returned.
    EXPECT_EQ(chooser.DialogHandle(), nullptr);
    EXPECT_FALSE(okEnabled);
}

TEST_F(FolderChooser, PositionHandlerMovesTheDialogOnlyWhenItChangesThePlace) {
    QPoint given, shown;
    // The first handler leaves left and top untouched, so the frame must show exactly where it was
    // offered to appear.
    chooser.OnSetPosition = [&](TBrowseForFolder*, int& left, int& top, int, int) {
        given = {left, top};
    };
    execute([&](TFolderDialog* dialog) {
        shown = dialog->frameGeometry().topLeft();
        dialog->reject();
    });
    EXPECT_EQ(shown, given);

    // The second handler rewrites the place, so the frame's top-left must land at (40, 30), with
    // the dialog's positive size passed in.
    chooser.OnSetPosition = [&](TBrowseForFolder*, int& left, int& top, int width, int height) {
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        left = 40;
        top = 30;
    };
    execute([&](TFolderDialog* dialog) {
        shown = dialog->frameGeometry().topLeft();
        dialog->reject();
    });
    EXPECT_EQ(shown, QPoint(40, 30));
}

TEST_F(FolderChooser, EditBoxAndStatusLineWhenAsked) {
    // With EditBox on, a name typed in the edit box is joined to the selected folder with a slash
    // when OK is pressed; a StatusText adds a widget named statusText.
    chooser.EditBox = true;
    chooser.StatusText = QStringLiteral("Папка с DVD");
    const QString parent = QString::fromStdString(folder.path());
    // VIDEO_TS is made inside the selected folder so that the typed name refers to a real
    // subfolder.
    QDir(parent).mkdir(QStringLiteral("VIDEO_TS"));
    bool hasStatus = false;
    const bool confirmed = execute([&](TFolderDialog* dialog) {
        hasStatus = dialog->findChild<QWidget*>(QStringLiteral("statusText")) != nullptr;
        dialog->select(parent);
        dialog->findChild<QLineEdit*>(QStringLiteral("editBox"))
            ->setText(QStringLiteral("VIDEO_TS"));
        ok(dialog)->click();
    });
    EXPECT_TRUE(confirmed);
    EXPECT_TRUE(hasStatus);
    EXPECT_EQ(chooser.Path, parent + QStringLiteral("/VIDEO_TS"));
}

// Receives http URLs in place of the desktop's browser, so the test sees which URL a click opened.
class LinkCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    // A slot, so that QDesktopServices can call it by the name "open" registered below.
    void open(const QUrl& url) { opened << url; }
};

TEST(AboutWindow, OneWindowThatKeepsItsPlaceAndOpensThePage) {
    gui::TForm2 about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("о программе"));
    // The window has a fixed size of 348 by 212.
    EXPECT_EQ(about.size(), QSize(348, 212));
    EXPECT_EQ(about.RxLabel1->text(), QString::fromLatin1(gui::kHomePage));
    EXPECT_TRUE(QUrl(about.RxLabel1->text()).path() == QStringLiteral("/content/view/287/50/"));
    EXPECT_EQ(about.RxLabel1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.RxLabel1->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));

    // Two calls in a row still leave one visible window.
    about.showAbout();
    about.showAbout();
    EXPECT_TRUE(about.isVisible());
    about.move(about.pos() + QPoint(25, 15));
    const QPoint moved = about.pos();
    // Button1 hides the window; showing it again must keep the place it was moved to.
    QTest::mouseClick(about.Button1, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    about.showAbout();
    EXPECT_EQ(about.pos(), moved);

    LinkCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QTest::mouseClick(about.RxLabel1, Qt::LeftButton);
    // Unregistered before the checks, so no later http URL reaches the catcher after it is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QString::fromLatin1(gui::kHomePage))});
    // Opening the link leaves the About window open.
    EXPECT_TRUE(about.isVisible());
}

}  // namespace

#include "gui_dialogs_test.moc"
