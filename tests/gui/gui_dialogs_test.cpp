/*
 * Tests the folder chooser, the places list and the about window through their Qt widgets. Each
 * chooser test sets handlers or properties on `chooser`, then calls `execute`, whose callback acts
 * inside the open dialog, finding its parts by object name such as okButton, folderTree,
 * pathField, editBox and statusText. It stores what it saw in locals that are checked once Execute
 * returns, together with `chooser.Path`. PlacesAndDiscs builds folders under the test home's
 * videos folder and empties that folder after each test, so every tree starts from the same
 * content. The about window test checks its fixed look, that it reuses one window, how it hands
 * links to the desktop, and that keys close it.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include "folder_dialog/BrwsFldr.h"
#include "folder_dialog/folder_dialog.h"
#include "folder_dialog/folder_tree.h"
#include "folder_dialog/places.h"
#include "gui/gui_helpers.h"
#include "main_window/Unit2.h"
#include "main_window/rx_label.h"
#include "support/temp_folder.h"

namespace {

using gui::TBrowseForFolder;
using gui::TFolderDialog;
using gui::TFolderTree;

struct DialogView {
    QString selected;
    bool okEnabled = false;
    QPoint position;
    bool hasEditBox = false;
};

// Fixture with a scratch folder and a chooser. The static helpers read the open dialog's widgets
// and tree model, so every test drives the dialog the same way.
class FolderChooser : public ::testing::Test {
  protected:
    // Executes the chooser; while the dialog is open, `inDialog` looks at it and answers it.
    bool execute(const std::function<void(TFolderDialog*)>& inDialog) {
        // Built before Execute so that it is already in place when the modal dialog opens, and
        // kept until Execute returns.
        const fixtures::WhenModal<TFolderDialog> answer(inDialog);
        return chooser.Execute();
    }

    // findChild returns null when no child has that object name, so the name must match the one
    // the dialog gives its button.
    static QPushButton* ok(TFolderDialog* dialog) {
        return dialog->findChild<QPushButton*>(QStringLiteral("okButton"));
    }
    static QTreeView* tree(TFolderDialog* dialog) {
        return dialog->findChild<QTreeView*>(QStringLiteral("folderTree"));
    }
    static QString selected(TFolderDialog* dialog) {
        // Reads PathRole, the full path, rather than the display text, which for a place is a
        // label and not a path.
        return tree(dialog)->currentIndex().data(TFolderTree::PathRole).toString();
    }
    // Linear search of column 0 by display text. It returns an invalid index when no row matches,
    // and the DVD test reports that case as "not listed".
    static QModelIndex child(const QModelIndex& parent, const QString& name) {
        const QAbstractItemModel* model = parent.model();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            if (model->index(row, 0, parent).data().toString() == name) {
                return model->index(row, 0, parent);
            }
        }
        return {};
    }
    // The names under `index` once the user has opened it.
    static QStringList opened(QTreeView* view, const QModelIndex& index) {
        // Expands first, as a user would, then reads the rows the model holds under `index` at
        // that moment; rows added later are not seen.
        view->expand(index);
        QStringList names;
        for (int row = 0; row < view->model()->rowCount(index); ++row) {
            names << view->model()->index(row, 0, index).data().toString();
        }
        return names;
    }

    fixtures::TempFolder folder;
    QObject owner;
    // Declared after `owner`, so members are destroyed in reverse order and the chooser goes
    // before its parent.
    TBrowseForFolder chooser{&owner};
};

TEST_F(FolderChooser, OkOnlyWhileAnExistingDirectoryIsSelected) {
    // What the component decides before any handler speaks, per selected path.
    std::vector<std::pair<QString, bool>> decisions;
    // Records `enableOk` as it arrives and leaves it unchanged, so `decisions` holds the
    // component's own choice for each path.
    chooser.OnSelChanged = [&](TBrowseForFolder*, const QString& path, bool& enableOk) {
        decisions.emplace_back(path, enableOk);
    };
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
    for (const auto& [path, enableOk] : decisions) {
        // The rule holds for every reported selection, including any the dialog makes on its own
        // as it opens: OK is on for a directory or a path ending in ".iso".
        EXPECT_EQ(enableOk, QFileInfo(path).isDir() || path.endsWith(QLatin1String(".iso")));
    }
    // With EditBox left at its default the dialog has no edit box.
    EXPECT_FALSE(hasEditBox);
    EXPECT_EQ(chooser.Path, QString::fromStdString(folder.path()));
}

TEST_F(FolderChooser, APathCanBeTypedOrPastedAndTheDialogResized) {
    // Only this folder is created; the pasted path adds "/net" below it, which does not exist.
    const QString typed = QString::fromStdString(folder.path()) + QStringLiteral(
                                                                      "/Очень длинное "
                                                                      "название фильма");
    QDir().mkpath(typed);
    bool okWhileMissing = true;
    bool okWhenThere = false;
    bool resizable = false;
    bool elided = false;
    const bool confirmed = execute([&](TFolderDialog* dialog) {
        // Resizable means the minimum and maximum sizes differ and the size grip is shown.
        resizable = dialog->minimumSize() != dialog->maximumSize() && dialog->isSizeGripEnabled();
        elided = tree(dialog)->textElideMode() == Qt::ElideMiddle;
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("pathField"));
        field->setFocus();
        // Selecting all first makes the paste replace the field's text instead of adding to it.
        field->selectAll();
        QApplication::clipboard()->setText(typed + QStringLiteral("/net"));
        field->paste();
        okWhileMissing = ok(dialog)->isEnabled();
        // "/net" is four characters, so four backspaces leave exactly `typed`, a folder that
        // exists, and OK must then be on.
        for (int i = 0; i < 4; ++i) QTest::keyClick(field, Qt::Key_Backspace);
        okWhenThere = ok(dialog)->isEnabled();
        // Return in the field confirms the dialog as the OK button would.
        QTest::keyClick(field, Qt::Key_Return);
    });
    EXPECT_TRUE(confirmed);
    EXPECT_FALSE(okWhileMissing);
    EXPECT_TRUE(okWhenThere);
    EXPECT_TRUE(resizable);
    EXPECT_TRUE(elided);
    EXPECT_EQ(chooser.Path, typed);
}

// A preset Path is selected when the dialog opens; selecting another folder and then cancelling
// must leave Path as it was.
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

// A handler that sets `enableOk` to false overrides the component's choice, even for an existing
// folder. DialogHandle is the dialog during the event and null again after Execute returns.
TEST_F(FolderChooser, SelectionHandlerDecidesOkAndSeesTheDialog) {
    std::vector<QString> paths;
    QWidget* handleDuringEvent = nullptr;
    chooser.OnSelChanged = [&](TBrowseForFolder* sender, const QString& path, bool& enableOk) {
        EXPECT_EQ(sender, &chooser);
        paths.push_back(path);
        handleDuringEvent = sender->DialogHandle();
        enableOk = false;
    };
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
    EXPECT_EQ(chooser.DialogHandle(), nullptr);
    EXPECT_FALSE(okEnabled);
}

// The first handler leaves left and top alone, so the dialog must appear where the component
// proposed. The second moves it to (40, 30) and checks that the size it gets is positive.
TEST_F(FolderChooser, PositionHandlerMovesTheDialogOnlyWhenItChangesThePlace) {
    QPoint given, shown;
    chooser.OnSetPosition = [&](TBrowseForFolder*, int& left, int& top, int, int) {
        given = {left, top};
    };
    execute([&](TFolderDialog* dialog) {
        shown = dialog->frameGeometry().topLeft();
        dialog->reject();
    });
    EXPECT_EQ(shown, given);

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

// With EditBox on, the text typed into the edit box is joined to the selected folder as a child
// name, giving parent + "/VIDEO_TS". StatusText adds the statusText widget.
TEST_F(FolderChooser, EditBoxAndStatusLineWhenAsked) {
    chooser.EditBox = true;
    chooser.StatusText = QStringLiteral("Папка с DVD");
    const QString parent = QString::fromStdString(folder.path());
    // The folder is created first so that the path joined from the edit box exists.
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

// Places and DVD folders, in the test program's own home (see gui_main.cpp).
class PlacesAndDiscs : public FolderChooser {
  protected:
    // Removes the videos folder and creates it again empty, so files a test made never reach the
    // next one.
    void TearDown() override {
        QDir(videos).removeRecursively();
        QDir().mkpath(videos);
    }
    // Creates the parent folders, then either an empty file (opened for writing and closed when
    // `file` goes out of scope) or a folder. Returns the full path for use in selections and
    // checks.
    QString make(const QString& relative, bool asFile = false) {
        const QString path = videos + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        if (asFile) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            QDir().mkpath(path);
        }
        return path;
    }

    const QString home = QDir::homePath();
    const QString videos = home + QStringLiteral("/Видео");
};

// Top-level rows: home, desktop and videos first, in that order and with those paths, and the file
// system last at "/". Row 2 is therefore the videos place, and opening it lists only the folder
// made here.
TEST_F(PlacesAndDiscs, TreeStartsAtThePlacesEachOpeningToItsFolders) {
    make(QStringLiteral("Фильм"));
    QStringList names, paths, videoFolders;
    execute([&](TFolderDialog* dialog) {
        QTreeView* view = tree(dialog);
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            names << model->index(row, 0).data().toString();
            paths << model->index(row, 0).data(TFolderTree::PathRole).toString();
        }
        videoFolders = opened(view, model->index(2, 0));
        dialog->reject();
    });
    ASSERT_GE(names.size(), 4);
    EXPECT_EQ(names.mid(0, 3),
              (QStringList{QStringLiteral("Домашняя папка"), QStringLiteral("Рабочий стол"),
                           QStringLiteral("Видео")}));
    EXPECT_EQ(paths.mid(0, 3), (QStringList{home, home + QStringLiteral("/Рабочий стол"), videos}));
    EXPECT_EQ(names.last(), QStringLiteral("Файловая система"));
    EXPECT_EQ(paths.last(), QStringLiteral("/"));
    EXPECT_EQ(videoFolders, QStringList{QStringLiteral("Фильм")});
}

// Six volumes give eight places: the three user places, four media and the file system. "/" and
// "/boot" are not listed as media. A volume without a label takes the last part of its mount path,
// so /media/usb0 becomes "usb0".
TEST(Places, RemovableAndExternalMediaByTheirLabels) {
    const QList<gui::Volume> volumes = {
        {QStringLiteral("/"), QString(), QStringLiteral("ext4")},
        {QStringLiteral("/boot"), QStringLiteral("boot"), QStringLiteral("ext4")},
        {QStringLiteral("/media/user/KINO_2004"), QStringLiteral("KINO_2004"),
         QStringLiteral("udf")},
        {QStringLiteral("/run/media/user/Флешка"), QStringLiteral("Флешка"),
         QStringLiteral("vfat")},
        {QStringLiteral("/media/usb0"), QString(), QStringLiteral("vfat")},
        {QStringLiteral("/mnt/image"), QStringLiteral("MOVIE"), QStringLiteral("iso9660")},
    };
    QStringList media;
    for (const gui::Place& place : gui::userPlaces(volumes)) {
        media << place.name + QLatin1Char('=') + place.path;
    }
    // Home, desktop and videos first, the file system last.
    ASSERT_EQ(media.size(), 8);
    EXPECT_EQ(media.mid(3, 4), (QStringList{QStringLiteral("KINO_2004=/media/user/KINO_2004"),
                                            QStringLiteral("Флешка=/run/media/user/Флешка"),
                                            QStringLiteral("usb0=/media/usb0"),
                                            QStringLiteral("MOVIE=/mnt/image")}));
}

TEST_F(PlacesAndDiscs, DvdFoldersCarryTheDiscMark) {
    // Together these expect the mark for an info file whose name differs only in case, inside the
    // folder or in a video_ts subfolder. A file named VIDEO_TS or a lone .bup file gets no mark,
    // and neither does an empty folder.
    make(QStringLiteral("Фильм/video_ts/VIDEO_TS.IFO"), true);
    make(QStringLiteral("Запись/Video_TS.ifo"), true);
    make(QStringLiteral("Отпуск/VIDEO_TS"), true);  // a file, not the folder
    make(QStringLiteral("Отпуск/video_ts.bup"), true);
    make(QStringLiteral("Пусто"));
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Фильм", true},   {"Фильм/video_ts", true}, {"Запись", true},
        {"Отпуск", false}, {"Пусто", false},
    };
    std::vector<std::pair<std::string, bool>> seen;
    bool markedByIcon = true;
    execute([&](TFolderDialog* dialog) {
        QTreeView* view = tree(dialog);
        auto* model = qobject_cast<TFolderTree*>(view->model());
        const QModelIndex place = model->index(2, 0);
        opened(view, place);
        for (const auto& [name, dvd] : expected) {
            QModelIndex item = place;
            // Walks the path one part at a time, opening each level before looking in it.
            for (const QString& part : QString::fromStdString(name).split(QLatin1Char('/'))) {
                opened(view, item);
                item = child(item, part);
            }
            if (!item.isValid()) {
                ADD_FAILURE() << "not listed: " << name;
                continue;
            }
            // Found out on another thread; the guard fails when the answer never comes.
            const bool known =
                QTest::qWaitFor([&] { return item.data(TFolderTree::DvdRole).isValid(); }, 5000);
            EXPECT_TRUE(known) << name;
            seen.emplace_back(name, item.data(TFolderTree::DvdRole).toBool());
            // Icons are compared by cacheKey. markedByIcon stays true only if each item shows the
            // disc mark exactly when DvdRole is true.
            const bool discIcon = qvariant_cast<QIcon>(item.data(Qt::DecorationRole)).cacheKey() ==
                                  model->discMark().cacheKey();
            markedByIcon = markedByIcon && discIcon == item.data(TFolderTree::DvdRole).toBool();
        }
        dialog->reject();
    });
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(markedByIcon);
}

TEST_F(PlacesAndDiscs, SecondExecuteOpensAtThePreviousFolderScrolledIntoView) {
    // Enough folders above and below the DVD folder that the tree must scroll to centre it.
    for (int k = 1; k <= 60; ++k) make(QStringLiteral("Папка %1").arg(k, 2, 10, QLatin1Char('0')));
    const QString dvd = make(QStringLiteral("Фильм/VIDEO_TS"));
    for (int k = 1; k <= 30; ++k) make(QStringLiteral("Яблоко %1").arg(k));
    // Made after the folder exists, so the folder holds an info file by the time the dialog lists
    // it.
    make(QStringLiteral("Фильм/VIDEO_TS/VIDEO_TS.IFO"), true);

    // The first run only stores the DVD folder in Path; the second is the one being checked.
    execute([&](TFolderDialog* dialog) {
        dialog->select(dvd);
        ok(dialog)->click();
    });
    ASSERT_EQ(chooser.Path, dvd);

    QString preselected;
    bool ancestorsOpen = true, openItself = false, centred = false;
    const bool confirmed = execute([&](TFolderDialog* dialog) {
        QTreeView* view = tree(dialog);
        const QModelIndex current = view->currentIndex();
        preselected = selected(dialog);
        for (QModelIndex above = current.parent(); above.isValid(); above = above.parent()) {
            ancestorsOpen = ancestorsOpen && view->isExpanded(above);
        }
        openItself = view->isExpanded(current);
        // Centred means the vertical scroll bar has moved from the top and the row's centre lies
        // within one row height of the viewport's middle. It is polled because scrolling may
        // finish after the dialog appears.
        centred = QTest::qWaitFor([&] {
            const QRect row = view->visualRect(current);
            return view->verticalScrollBar()->value() > 0 &&
                   std::abs(row.center().y() - view->viewport()->height() / 2) <= row.height();
        });
        ok(dialog)->click();
    });
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(preselected, dvd);
    EXPECT_TRUE(ancestorsOpen);
    EXPECT_TRUE(openItself);
    EXPECT_TRUE(centred);
    EXPECT_EQ(chooser.Path, dvd);
}

TEST_F(PlacesAndDiscs, DiscImagesAreListedAndMayBeChosen) {
    // An upper-case ".ISO" must still be listed and accepted. The .txt file must not be listed,
    // and folders come before images.
    const QString image = make(QStringLiteral("Концерт.ISO"), true);
    make(QStringLiteral("Концерт.txt"), true);
    make(QStringLiteral("Фильм"));
    QStringList listed;
    bool okForImage = false;
    const bool confirmed = execute([&](TFolderDialog* dialog) {
        listed = opened(tree(dialog), tree(dialog)->model()->index(2, 0));
        dialog->select(image);
        okForImage = ok(dialog)->isEnabled();
        ok(dialog)->click();
    });
    EXPECT_EQ(listed, (QStringList{QStringLiteral("Фильм"), QStringLiteral("Концерт.ISO")}));
    EXPECT_TRUE(okForImage);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(chooser.Path, image);
}

// Receives the links that QDesktopServices hands to the "open" slot, which is found by name at run
// time and so needs Q_OBJECT and the moc include at the end of the file.
class LinkCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened << url; }
};

TEST(AboutWindow, OneWindowThatKeepsItsPlaceAndOpensThePage) {
    gui::TForm2 about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("о программе"));
    EXPECT_EQ(about.size(), QSize(348, 212));
    // The label shows the home page address as its text, and that address must end in the path
    // checked next.
    EXPECT_EQ(about.RxLabel1->text(), QString::fromLatin1(gui::kHomePage));
    EXPECT_TRUE(QUrl(about.RxLabel1->text()).path() == QStringLiteral("/content/view/287/50/"));
    EXPECT_EQ(about.RxLabel1->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(about.RxLabel1->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));

    // A second call must not open a second window. After moving it, closing it with Button1 and
    // reopening, it keeps its moved place.
    about.showAbout();
    about.showAbout();
    EXPECT_TRUE(about.isVisible());
    about.move(about.pos() + QPoint(25, 15));
    const QPoint moved = about.pos();
    QTest::mouseClick(about.Button1, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
    about.showAbout();
    EXPECT_EQ(about.pos(), moved);

    LinkCatcher catcher;
    // Only http links are routed to `catcher`, and the handler is removed right after the click so
    // it never outlives the catcher. The click must open exactly one link and leave the window
    // open.
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    QTest::mouseClick(about.RxLabel1, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QString::fromLatin1(gui::kHomePage))});
    EXPECT_TRUE(about.isVisible());

    // Escape and Enter close it, as they close a dialog.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        about.showAbout();
        QTest::keyClick(&about, key);
        EXPECT_FALSE(about.isVisible()) << key;
    }
}

}  // namespace

#include "gui_dialogs_test.moc"
