/*
 * The main window builds its controls at fixed positions, binds each one to a handler, and then
 * keeps them as a mirror of editing::Editor's state. The state's onChange callback calls
 * mirrorState, which rewrites the eight language lists, the count field, the log, the title set
 * list, the undo button and the streams button. User actions run the other way, into the editor: a
 * scan from the folder chooser or a drop, selectCode from a list, selectTitleSet, setCountText,
 * write and undo. Two timers poll the state: one shows or hides the log and enables the write
 * button, and the other blinks the folder button until a movie is found.
 */
#include "main_window/Unit1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "application/TApplication.h"
#include "application/form_layout.h"
#include "editing/refusal_codes.h"
#include "editing/restore_backup.h"
#include "folder_dialog/BrwsFldr.h"
#include "folder_dialog/dvd_folder.h"
#include "folder_dialog/last_folder.h"
#include "main_window/Unit2.h"
#include "main_window/language_combo.h"
#include "main_window/one_line_edit.h"
#include "main_window/undo_offer.h"
#include "main_window/write_confirmation.h"
#include "streams_window/streams_window.h"
#include "txn/refusal.h"

namespace gui {

// Shared between ticks of Timer2; FormCreate resets it to 0.
int BlinkPhase = 0;
TForm1* Form1 = nullptr;

namespace {

// Changes only the button-text colour; Timer2 uses it to blink the folder button between red and
// black.
void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette colours = widget->palette();
    colours.setColor(QPalette::ButtonText, colour);
    widget->setPalette(colours);
}

// Core strings are UTF-8; passing the explicit length keeps any embedded null bytes in the text.
QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Works only when the combo box's model is a QStandardItemModel, which is QComboBox's default;
// with any other model, or an index with no item, nothing happens.
void setItemEnabled(QComboBox* combo, int index, bool enabled) {
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model())) {
        if (QStandardItem* item = model->item(index)) item->setEnabled(enabled);
    }
}

// The largest font no taller than the label's own whose text fits the label's width: a
// caption drawn wider than the font it was designed with would be cut.
void fitCaption(QLabel* label) {
    QFont font = label->font();
    // Shrinks one pixel at a time and stops at 8 pixels even if the text still does not fit; a
    // font sized in points reports pixelSize() as -1, and then the loop never runs.
    while (font.pixelSize() > 8 &&
           QFontMetrics(font).horizontalAdvance(label->text()) > label->width()) {
        font.setPixelSize(font.pixelSize() - 1);
    }
    label->setFont(font);
}

// The folder or DVD image a drag carries: one local path, or nothing.
QString droppedDisc(const QMimeData* data) {
    // A drag carrying no URLs, or more than one, is refused, as is any URL that is not a local
    // file.
    if (!data || !data->hasUrls() || data->urls().size() != 1) return {};
    const QString path = data->urls().front().toLocalFile();
    // Accepted only when the path is a local directory or a file that isDiscImage accepts.
    if (path.isEmpty() || !(QFileInfo(path).isDir() || isDiscImage(path))) return {};
    return path;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), editor_([](const std::string& message) {
          // The editor's messages go to the application's message box; they are dropped while no
          // application object exists.
          if (TApplication* app = Application()) app->MessageBox(fromCore(message));
      }) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Trovik / Простейший редактор ДВД. Версия 1.0"));
    fixDialogBorder(this, 746, 432);
    setFont(sansFont(11));
    // The order matters: the controls must exist before bindEvents connects them, and onChange
    // must be installed before mirrorState runs so that every later change is mirrored too.
    createControls();
    bindEvents();
    mirrorState();
    centreOnScreen(this);
    setAcceptDrops(true);
    FormCreate();
}

// StreamsWindow has no parent, so Qt's deletion of child widgets would not free it.
TForm1::~TForm1() { delete StreamsWindow; }

void TForm1::createControls() {
    GroupBox1 = make<QGroupBox>(this, "GroupBox1", 4, 4, 739, 423);
    Label2 = make<QLabel>(GroupBox1, "Label2", 10, 94, 5, 13);
    Label2->setFont(sansFont(11, true));

    GroupBox2 = make<QGroupBox>(GroupBox1, "GroupBox2", 378, 12, 353, 347);
    GroupBox2->setTitle(QStringLiteral("Лог"));
    Label1 = make<QLabel>(GroupBox2, "Label1", QStringLiteral("Здесь был лог"), 74, 138, 213, 37);
    Label1->setFont(sansFont(32, true));
    // Must follow setFont: fitCaption shrinks from the 32-point bold font against the width that
    // make already gave the label.
    fitCaption(Label1);
    Memo1 = make<QPlainTextEdit>(GroupBox2, "Memo1", 6, 16, 339, 319);
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    CheckBox1 = make<QCheckBox>(GroupBox1, "CheckBox1", 377, 364, 349, 17);
    CheckBox1->setText(QStringLiteral("Убрать окно лога, я в нём ничего не понимаю!"));

    BitBtn1 = make<QPushButton>(GroupBox1, "BitBtn1", 13, 26, 352, 25);
    BitBtn1->setText(QStringLiteral("Укажите папку с DVD фильмом"));
    BitBtn1->setFont(namedFont(QStringLiteral("Arial"), 11, true));
    setTextColour(BitBtn1, Qt::black);
    BitBtn1->setToolTip(
        QStringLiteral("Сначала нужно указать программе папку, где лежат файлы ДВД диска, над "
                       "которым вы хотите произвести изменения"));

    GroupBox3 = make<QGroupBox>(GroupBox1, "GroupBox3", 14, 70, 355, 347);
    GroupBox3->setTitle(QStringLiteral(" Языки и субтитры "));
    GroupBox3->setFont(sansFont(11, true));
    QLabel** labels[] = {&Label3, &Label4, &Label5, &Label6, &Label7, &Label8, &Label9, &Label10};
    // Track k gets the label LabelK+2 at y = 30 + 30·(k−1); for example, track 8 gets Label10 at y
    // = 240.
    for (int k = 1; k <= 8; ++k) {
        const QByteArray name = "Label" + QByteArray::number(k + 2);
        *labels[k - 1] = make<QLabel>(GroupBox3, name.constData(),
                                      QStringLiteral("Аудио дорожка № %1, язык:").arg(k), 10,
                                      30 + 30 * (k - 1), 160, 13);
    }
    QComboBox** combos[] = {&ComboBox1, &ComboBox2, &ComboBox3, &ComboBox4,
                            &ComboBox5, &ComboBox6, &ComboBox7, &ComboBox8};
    for (int k = 1; k <= 8; ++k) {
        const QByteArray name = "ComboBox" + QByteArray::number(k);
        QComboBox* combo =
            make<QComboBox>(GroupBox3, name.constData(), 175, 27 + 30 * (k - 1), 170, 21);
        // Only the leading languages are added here; the rest are added when the list is first
        // used.
        makeLanguageList(combo);
        *combos[k - 1] = combo;
    }
    Label11 = make<QLabel>(GroupBox3, "Label11",
                           QStringLiteral("Количество реальных звуковых дорожек в фильме: "), 10,
                           274, 315, 13);
    Edit1 = make<TEdit>(GroupBox3, "Edit1", 324, 272, 19, 21);
    // One character only, since the count field holds a single digit.
    Edit1->setMaxTypedLength(1);
    Edit1->setToolTip(
        QStringLiteral("Внимание! Сюда программа вносит кол-во прописанных в ДВД дорожек, вы "
                       "можете указать тут их реальное число"));
    BitBtn2 = make<QPushButton>(GroupBox3, "BitBtn2", 8, 304, 335, 25);
    BitBtn2->setText(QStringLiteral("Записать все изменения"));
    BitBtn2->setEnabled(false);

    BitBtn3 = make<QPushButton>(GroupBox1, "BitBtn3", 377, 390, 125, 25);
    BitBtn3->setText(QStringLiteral("О программе"));
    BitBtn4 = make<QPushButton>(GroupBox1, "BitBtn4", 616, 390, 115, 25);
    BitBtn4->setText(QStringLiteral("Выход"));

    TitleSetBox = make<QComboBox>(GroupBox1, "TitleSetBox", 13, 52, 214, 18);
    TitleSetBox->setToolTip(QStringLiteral(
        "VTS сеты диска и длительность самого длинного фильма в каждом; программа выбирает "
        "сет с фильмом, но можно выбрать и другой"));
    TitleSetBox->setEnabled(false);
    UndoButton = make<QPushButton>(GroupBox1, "UndoButton", 505, 390, 108, 25);
    UndoButton->setText(QStringLiteral("&Отменить запись"));
    UndoButton->setEnabled(false);
    StreamsButton = make<QPushButton>(GroupBox1, "StreamsButton", 231, 52, 134, 18);
    StreamsButton->setText(QStringLiteral("&Дорожки и субтитры…"));
    StreamsButton->setEnabled(false);

    // The order the controls read in: the specified ones as specified, each of ours beside
    // the control it reads after.
    QWidget* const order[] = {Memo1,     CheckBox1,  BitBtn1,   TitleSetBox, StreamsButton,
                              ComboBox1, ComboBox2,  ComboBox3, ComboBox4,   ComboBox5,
                              ComboBox6, ComboBox7,  ComboBox8, Edit1,       BitBtn2,
                              BitBtn3,   UndoButton, BitBtn4};
    // Links each consecutive pair, so the 18 widgets need 17 setTabOrder calls.
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

    BrowseForFolder1 = new TBrowseForFolder(this);
    BrowseForFolder1->setObjectName(QStringLiteral("BrowseForFolder1"));
    // The dialog opens where the last run left it.
    BrowseForFolder1->Path = rememberedFolder();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 polls every 100 ms; Timer2 ticks once a second and so sets the blink rate.
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
}

void TForm1::bindEvents() {
    // Every state change repaints the whole window through mirrorState.
    editor_.state().onChange = [this] { mirrorState(); };
    connectHandler(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
    connectHandler(Edit1, &QLineEdit::textChanged, this, &TForm1::Edit1Change);
    connectHandler(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
    connectHandler(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connectHandler(BitBtn4, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
    const auto combos = comboBoxes();
    for (int k = 1; k <= 8; ++k) {
        // k is captured by value, so each list reports its own track number from 1 to 8; the
        // chosen item index is turned into that item's code by codeAt.
        connect(combos[k - 1], &QComboBox::activated, this,
                [this, k, combo = combos[k - 1]](int item) {
                    editor_.state().selectCode(k, codeAt(combo, item));
                });
    }
    connect(TitleSetBox, &QComboBox::activated, this, [this](int index) {
        // Exceptions from choosing a set are caught here and handed to the application's handler,
        // so none leaves the slot.
        try {
            TitleSetBoxChange(index);
        } catch (...) {
            Application()->HandleException(std::current_exception());
        }
    });
    connectHandler(UndoButton, &QPushButton::clicked, this, &TForm1::UndoButtonClick);
    connectHandler(StreamsButton, &QPushButton::clicked, this, &TForm1::StreamsButtonClick);
    connectHandler(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connectHandler(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    // The timers start only after every handler is connected.
    Timer1->start();
    Timer2->start();
}

std::array<QComboBox*, 8> TForm1::comboBoxes() const {
    return {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7, ComboBox8};
}

void TForm1::mirrorState() {
    const editing::EditorState& state = editor_.state();
    const auto combos = comboBoxes();
    for (int k = 1; k <= 8; ++k) {
        QComboBox* combo = combos[k - 1];
        // Signals from the list are blocked while it is rewritten, so mirroring cannot feed its
        // own changes back into the editor.
        const QSignalBlocker quiet(combo);
        const editing::StreamList list = editing::shownList(state, k);
        combo->setEnabled(list.enabled);
        showCode(combo, list.code, list.readCode);
    }
    const QString count = fromCore(state.countText());
    // The field is rewritten only when its text differs, and textChanged is blocked meanwhile, so
    // Edit1Change does not send the mirrored text back to setCountText.
    if (Edit1->text() != count) {
        const QSignalBlocker quiet(Edit1);
        Edit1->setText(count);
    }
    QStringList lines;
    for (const std::string& line : state.log()) lines << fromCore(line);
    const QString log = lines.join(QLatin1Char('\n'));
    // Comparing first leaves the text and its scroll position alone when a state change leaves the
    // log as it was.
    if (Memo1->toPlainText() != log) {
        Memo1->setPlainText(log);
        followLog();
    }
    mirrorTitleSets();
    mirrorUndo();
    // Requires both a scanned disc and a chosen title set; 0 stands for no set.
    const bool streams = state.disc() && state.titleSet() != 0;
    StreamsButton->setEnabled(streams);
    StreamsButton->setToolTip(
        streams ? QStringLiteral("Все звуковые дорожки и субтитры VTS сета: формат, язык, "
                                 "назначение, количество")
                : QStringLiteral("Сначала укажите папку с DVD фильмом: здесь откроются все "
                                 "дорожки и субтитры его VTS сета"));
    // The streams window, when it has been made, mirrors the same state.
    if (StreamsWindow) StreamsWindow->mirrorState();
}

void TForm1::followLog() {
    // The log has no scroll bars to show it: its last line is kept in view instead.
    QScrollBar* bar = Memo1->verticalScrollBar();
    bar->setValue(bar->maximum());
}

void TForm1::mirrorUndo() {
    const editing::ScannedDisc* disc = editor_.state().disc().get();
    // The records change only with a write or an undo, and each leaves a new disc behind.
    if (disc == undoDisc_) return;
    undoDisc_ = disc;
    const QString offer = undoOffer(editor_.state());
    UndoButton->setEnabled(!offer.isEmpty());
    UndoButton->setToolTip(
        offer.isEmpty() ? QStringLiteral("Для этого диска нет записей, которые можно отменить")
                        : offer);
}

void TForm1::mirrorTitleSets() {
    const editing::EditorState& state = editor_.state();
    const QSignalBlocker quiet(TitleSetBox);
    // The list is rebuilt only when the disc object changes; for the same disc only the current
    // item moves.
    if (state.disc().get() != listedDisc_) {
        listedDisc_ = state.disc().get();
        TitleSetBox->clear();
        if (listedDisc_) {
            for (const editing::ScannedTitleSet& set : listedDisc_->titleSets) {
                // Padded to two digits, so set 3 shows as "03".
                const QString number =
                    QStringLiteral("%1").arg(set.number, 2, 10, QLatin1Char('0'));
                if (!set.present) {
                    // Listed so that the numbering shows the gap, but it cannot be chosen.
                    TitleSetBox->addItem(QStringLiteral("VTS %1 — нет файлов").arg(number),
                                         set.number);
                    // count() − 1 is the item just added.
                    setItemEnabled(TitleSetBox, TitleSetBox->count() - 1, false);
                    continue;
                }
                if (!set.unreadable.empty()) {
                    // Skipped by the scan as players skip it; the tooltip says why.
                    TitleSetBox->addItem(QStringLiteral("VTS %1 — повреждён").arg(number),
                                         set.number);
                    TitleSetBox->setItemData(TitleSetBox->count() - 1,
                                             fromCore(editing::unreadableTitleSetLine(set)),
                                             Qt::ToolTipRole);
                    setItemEnabled(TitleSetBox, TitleSetBox->count() - 1, false);
                    continue;
                }
                QString text = QStringLiteral("VTS %1 — %2")
                                   .arg(number, fromCore(editing::timeText(set.longest)));
                if (set.number == listedDisc_->movie) text += QStringLiteral(" (фильм)");
                TitleSetBox->addItem(text, set.number);
            }
        }
    }
    TitleSetBox->setEnabled(TitleSetBox->count() > 0);
    // findData returns −1 when the state's title set is not in the list, for example 0 before any
    // set is chosen, and then no item is shown as current.
    TitleSetBox->setCurrentIndex(TitleSetBox->findData(state.titleSet()));
}

void TForm1::TitleSetBoxChange(int index) {
    // The item data holds the set number, not the item's position, so gaps and disabled entries do
    // not shift the numbering.
    editor_.selectTitleSet(TitleSetBox->itemData(index).toInt());
}

void TForm1::UndoButtonClick() { editor_.undo(); }

void TForm1::StreamsButtonClick() {
    // Its forty rows of lists are made only when someone wants to see them.
    if (!StreamsWindow) {
        // Three callbacks are passed. The first writes through BitBtn2Click. The second says
        // whether a write is possible: the button is enabled, or a movie was already found before
        // Timer1 enables the button. The third says whether the last folder choice was cancelled.
        StreamsWindow = new TStreamsWindow(
            editor_.state(),
            {[this] { BitBtn2Click(); },
             [this] { return BitBtn2->isEnabled() || !editor_.state().movieIfoFile().empty(); },
             [this] { return choiceCancelled_; }});
    }
    StreamsWindow->showStreams(this);
}

void TForm1::FormCreate() { BlinkPhase = 0; }

void TForm1::BitBtn1Click() {
    editor_.scan([this]() -> std::optional<std::string> {
        // When the chooser is cancelled, the flag is set and scan receives nullopt; the flag stays
        // set until a later choice or OpenDisc clears it.
        choiceCancelled_ = !BrowseForFolder1->Execute();
        if (choiceCancelled_) return std::nullopt;
        // The folder is remembered before the scan, whatever the scan then finds.
        rememberFolder(BrowseForFolder1->Path);
        // QFile::encodeName turns the path into local file-name bytes, the form the editor's scan
        // takes.
        return QFile::encodeName(BrowseForFolder1->Path).toStdString();
    });
    offerRestore();
    if (StreamsWindow) StreamsWindow->mirrorState();
}

void TForm1::offerRestore() {
    const std::vector<editing::Restorable> files = editing::restorableFiles(editor_.state());
    // Inside an image, a backup of another length is left to the user: the write's refusal
    // says what to do.
    if (files.empty() || (editor_.state().disc()->source.isImage() &&
                          !std::all_of(files.begin(), files.end(),
                                       [](const editing::Restorable& r) { return r.sameSize(); })))
        return;
    if (!confirmRestoreFromBackups(this, editing::restoredText(files),
                                   static_cast<int>(files.size())))
        return;
    // Runs only after the user confirms the list of files that would be copied back.
    editor_.restoreFromBackups();
}

void TForm1::OpenDisc(const QString& path) {
    BrowseForFolder1->Path = path;
    // A path from the command line or a drop counts as a choice made, so a cancel made earlier no
    // longer refuses writes.
    choiceCancelled_ = false;
    const std::string chosen = QFile::encodeName(path).toStdString();
    // The lambda holds chosen by reference, so it stays valid only while scan runs inside this
    // call.
    editor_.scan([&chosen] { return std::optional<std::string>(chosen); });
    offerRestore();
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    // Accepting here is what lets the drop arrive at all; dropEvent checks the same data again.
    if (!droppedDisc(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString path = droppedDisc(event->mimeData());
    if (path.isEmpty()) return;
    event->acceptProposedAction();
    // Exceptions from opening the dropped disc go to the application's handler instead of leaving
    // the event.
    try {
        OpenDisc(path);
    } catch (...) {
        Application()->HandleException(std::current_exception());
    }
}

// toStdString yields UTF-8, the encoding the core's strings use.
void TForm1::Edit1Change() { editor_.state().setCountText(Edit1->text().toStdString()); }

void TForm1::BitBtn2Click() {
    // The refusal is thrown rather than returned: the caller receives a txn::WriteRefused carrying
    // the choice-cancelled code.
    if (choiceCancelled_)
        throw txn::WriteRefused(editing::code::kChoiceCancelled, kRefuseChoiceCancelled);
    // The streams window's findings, when that window exists, let confirmLostStreams judge the
    // write; without the window the probe is null.
    const media::ProbeResult* probe = StreamsWindow ? StreamsWindow->findings() : nullptr;
    if (!confirmLostStreams(this, editor_.state(), probe)) return;
    editor_.write();
}

void TForm1::BitBtn3Click() {
    // Form2 may still be null, and then the click does nothing.
    if (!Form2) return;
    Form2->showAbout();
}

void TForm1::BitBtn4Click() {
    if (mayQuit()) QApplication::quit();
}

bool TForm1::mayQuit() {
    // Asked once: the application's quit closes this window again.
    if (!quitting_) quitting_ = confirmQuitUnwritten(this, editor_.state());
    return quitting_;
}

void TForm1::Timer1Timer() {
    Memo1->setVisible(!CheckBox1->isChecked());
    // This only ever enables the write button; nothing here disables it again.
    if (!editor_.state().movieIfoFile().empty()) BitBtn2->setEnabled(true);
}

void TForm1::Timer2Timer() {
    const bool noMovie = editor_.state().movieIfoFile().empty();
    // Phase 0 paints red and moves to 1, and phase 1 paints black and moves to 2. Phase 2 is reset
    // to 0 at the next tick, and the same tick then paints red again. The button therefore
    // alternates colour every second until a movie is found, after which it always stays black.
    if (BlinkPhase == 2) BlinkPhase = 0;
    if (BlinkPhase == 1) {
        if (noMovie) setTextColour(BitBtn1, Qt::black);
        BlinkPhase = 2;
    }
    if (BlinkPhase == 0) {
        if (noMovie) setTextColour(BitBtn1, Qt::red);
        BlinkPhase = 1;
    }
    if (!noMovie) setTextColour(BitBtn1, Qt::black);
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!mayQuit()) {
        // Ignoring the event keeps the window open when the user declines to quit.
        event->ignore();
        return;
    }
    event->accept();
    // Quits after accepting, so closing the main window ends the program even while the About or
    // streams window is still open.
    QApplication::quit();
}

}  // namespace gui
