/*
 * Builds the streams window as a fixed-size content widget inside a scroll area. The content holds
 * an audio table, a subtitle table, the subtitle count box, the player-start label, the probe
 * panel and the sample controls; a status line and the write and close buttons sit below it. Edits
 * from the lists, order cells and count box go straight to the editor state through guarded, which
 * hands exceptions to the application's handler. mirrorState then reads the state back into every
 * widget, only while the window is visible; showEvent catches up. The first showStreams sizes and
 * places the window, and the first framed move keeps it on screen.
 */
#include "streams_window/streams_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <vector>

#include "application/TApplication.h"
#include "application/form_layout.h"
#include "catalog/conversions.h"
#include "catalog/purposes.h"
#include "catalog/stream_format.h"
#include "editing/count_rule.h"
#include "main_window/language_combo.h"
#include "playback/sample_controls.h"
#include "playback/subtitle_view.h"
#include "streams_window/player_start_label.h"
#include "streams_window/probe_panel.h"
#include "streams_window/purpose_combo.h"
#include "streams_window/stream_order_cells.h"
#include "streams_window/stream_order_preview.h"

namespace gui {

namespace {

// One width per Column, in enum order, in design pixels passed through scaled; the last column,
// kListen, also stretches to fill the table.
constexpr int kColumnWidths[TStreamsWindow::kColumns] = {30, 150, 170, 190, 62, 110, 50, 240, 70};
// The order columns, the probe's and the listening one widen the window and its tables by this.
constexpr int kExtraWidth = 160 + 240 + 70;
constexpr int kRowHeight = 22;
// The designed size of what scrolls, at 96 dpi.
constexpr int kContentWidth = 640 + kExtraWidth;
// Reaches below the probe panel, which is placed at 560 with height 92 and so ends at 652.
constexpr int kContentHeight = 658;

// Core strings are UTF-8; passing the size keeps any embedded zero bytes.
QString fromCore(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A table of `rows` streams: number, coding and availability as read-only text, the language
// and purpose as lists.
QTableWidget* streamTable(QWidget* parent, const char* name, int rows,
                          const std::vector<catalog::Purpose>& purposes, int left, int top,
                          int width, int height) {
    auto* table = make<QTableWidget>(parent, name, left, top, width, height);
    table->setRowCount(rows);
    table->setColumnCount(TStreamsWindow::kColumns);
    table->setHorizontalHeaderLabels(
        {QStringLiteral("№"), QStringLiteral("Формат"), QStringLiteral("Язык"),
         QStringLiteral("Назначение"), QStringLiteral("Доступна"), QStringLiteral("По умолчанию"),
         QStringLiteral("Порядок"), QStringLiteral("В VOB"), QStringLiteral("Проба")});
    table->verticalHeader()->hide();
    // Rows are fixed at scaled(22); the table heights in createControls assume 24 plus 22 per row.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(scaled(kRowHeight));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < TStreamsWindow::kColumns; ++column) {
        table->setColumnWidth(column, scaled(kColumnWidths[column]));
    }
    // The table itself takes no selection, edits or focus; the cell widgets handle all
    // interaction.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only the text columns get items, and the language and purpose columns get combo boxes. The
    // order columns get their widgets from StreamOrderCells in bindEvents.
    for (int row = 0; row < rows; ++row) {
        for (const int column : {TStreamsWindow::kNumber, TStreamsWindow::kFormat,
                                 TStreamsWindow::kAvailable, TStreamsWindow::kInVob}) {
            auto* item = new QTableWidgetItem;
            // Enabled but neither selectable nor editable, so the text reads as normal but cannot
            // change.
            item->setFlags(Qt::ItemIsEnabled);
            table->setItem(row, column, item);
        }
        table->item(row, TStreamsWindow::kNumber)->setText(QString::number(row + 1));
        auto* language = new QComboBox;
        makeLanguageList(language);
        table->setCellWidget(row, TStreamsWindow::kLanguage, language);
        auto* purpose = new QComboBox;
        makePurposeList(purpose, purposes);
        table->setCellWidget(row, TStreamsWindow::kPurpose, purpose);
    }
    return table;
}

// Assumes the cell holds a QComboBox, as streamTable puts in the language and purpose columns; k
// is 1-based.
QComboBox* cellList(const QTableWidget* table, int k, int column) {
    return static_cast<QComboBox*>(table->cellWidget(k - 1, column));
}

// Row k of a table as the state holds stream k; its lists take edits only when `editable`.
void mirrorRow(QTableWidget* table, int k, const editing::StreamList& list, bool editable,
               const std::string& format) {
    const int row = k - 1;
    table->item(row, TStreamsWindow::kFormat)
        ->setText(format.empty() ? QStringLiteral("—") : fromCore(format));
    table->item(row, TStreamsWindow::kAvailable)
        ->setText(list.available ? QStringLiteral("да") : QStringLiteral("нет"));
    QComboBox* language = cellList(table, k, TStreamsWindow::kLanguage);
    // Blocked while the state is written back, so that choosing the shown item raises no signals
    // of its own.
    const QSignalBlocker quietLanguage(language);
    language->setEnabled(editable);
    showCode(language, list.code, list.readCode);
    QComboBox* purpose = cellList(table, k, TStreamsWindow::kPurpose);
    const QSignalBlocker quietPurpose(purpose);
    purpose->setEnabled(editable);
    showPurpose(purpose, list.purpose);
}

// The stated number of subtitle streams, when the text is one from 0 to 32.
std::optional<int> statedCount(const std::string& text) {
    // Example: "12" gives 12, while "33", "-1" or text TryStrToInt rejects give nothing, and
    // mirrorSubtitles then falls back to the declared count.
    const std::optional<int> count = catalog::TryStrToInt(text);
    if (!count || *count < 0 || *count > editing::EditorState::kSubtitleLists) return std::nullopt;
    return count;
}

// Runs an edit from a list's signal; an exception goes to the error box.
template <typename Edit>
void guarded(Edit edit) {
    // Catches everything, so no exception leaves a Qt signal handler.
    try {
        edit();
    } catch (...) {
        Application()->HandleException(std::current_exception());
    }
}

}  // namespace

TStreamsWindow::TStreamsWindow(editing::EditorState& state, MainWindow main)
    : QWidget(nullptr, Qt::Window), state_(state), main_(std::move(main)) {
    setObjectName(QStringLiteral("StreamsWindow"));
    setWindowTitle(QStringLiteral("Дорожки и субтитры"));
    setFont(sansFont(11));
    // Closing it only hides it; the main window alone ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Controls must exist first: bindEvents looks up the cell widgets that createControls places
    // in the tables.
    createControls();
    bindEvents();
}

void TStreamsWindow::createControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The content keeps its designed size; a window smaller than that scrolls instead of squeezing
    // the controls.
    Scroll = new QScrollArea(this);
    Scroll->setObjectName(QStringLiteral("StreamsScroll"));
    Scroll->setFrameShape(QFrame::NoFrame);
    Content = new QWidget;
    Content->setObjectName(QStringLiteral("StreamsContent"));
    Content->setFixedSize(scaled(kContentWidth), scaled(kContentHeight));
    Scroll->setWidget(Content);
    layout->addWidget(Scroll, 1);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(scaled(10), scaled(6), scaled(10), scaled(8));
    StatusLine = new QLabel(this);
    StatusLine->setObjectName(QStringLiteral("StatusLine"));
    StatusLine->setMinimumWidth(scaled(100));
    // The ignored horizontal policy lets a long log line be cut off instead of widening the
    // window.
    StatusLine->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bottom->addWidget(StatusLine, 1);
    WriteButton = new QPushButton(QStringLiteral("&Записать все изменения"), this);
    WriteButton->setObjectName(QStringLiteral("WriteButton"));
    WriteButton->setToolTip(QStringLiteral(
        "То же, что кнопка «Записать все изменения» главного окна: записывает на диск все "
        "изменения обоих окон"));
    bottom->addWidget(WriteButton);
    CloseButton = new QPushButton(QStringLiteral("За&крыть"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    CloseButton->setToolTip(QStringLiteral("Скрыть это окно; изменения остаются в окнах"));
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);
    setMinimumSize(scaled(480), scaled(320));

    QWidget* const content = Content;
    AudioLabel =
        make<QLabel>(content, "AudioLabel", QStringLiteral("Звуковые дорожки"), 10, 10, 300, 14);
    AudioLabel->setFont(sansFont(11, true));
    AudioTable =
        streamTable(content, "AudioTable", editing::EditorState::kLists, catalog::audioPurposes(),
                    10, 28, 620 + kExtraWidth, 24 + kRowHeight * 8);
    SubtitleLabel =
        make<QLabel>(content, "SubtitleLabel", QStringLiteral("Субтитры"), 10, 238, 300, 14);
    SubtitleLabel->setFont(sansFont(11, true));
    SubtitleTable =
        streamTable(content, "SubtitleTable", editing::EditorState::kSubtitleLists,
                    catalog::subtitlePurposes(), 10, 256, 620 + kExtraWidth, 24 + kRowHeight * 11);
    SubtitleCountLabel = make<QLabel>(
        content, "SubtitleCountLabel",
        QStringLiteral("Количество реальных дорожек &субтитров в фильме:"), 10, 531, 290, 14);
    SubtitleCountBox = make<QSpinBox>(content, "SubtitleCountBox", 300, 528, 50, 21);
    // The range matches the number of subtitle rows, so the box cannot state more streams than the
    // table has.
    SubtitleCountBox->setRange(0, editing::EditorState::kSubtitleLists);
    SubtitleCountBox->setToolTip(
        QStringLiteral("Сюда программа вносит число дорожек субтитров, записанное на диске; "
                       "укажите тут их реальное число"));
    SubtitleCountLabel->setBuddy(SubtitleCountBox);
    StartLabel = new PlayerStartLabel(state_, content);
    StartLabel->setObjectName(QStringLiteral("StartLabel"));
    // Begins right of the count box, which ends at 300 + 50 = 350, and ends where the tables do:
    // 362 + (620 + kExtraWidth - 352) = 10 + 620 + kExtraWidth.
    place(StartLabel, 362, 531, 620 + kExtraWidth - 352, 14);
    Probe = new ProbePanel(state_, content);
    place(Probe, 10, 560, 620 + kExtraWidth, 92);
    Samples = new SampleControls(content, state_, AudioTable, SubtitleTable, kListen);
    // Escape closes the picture as it closes this window.
    auto* closeView = new QShortcut(QKeySequence(Qt::Key_Escape), Samples->view());
    // With WindowShortcut context, Escape acts only while the view's window is active.
    closeView->setContext(Qt::WindowShortcut);
    connect(closeView, &QShortcut::activated, Samples->view(), &QWidget::close);
    // The filter is how eventFilter below sees the view's first Show event.
    Samples->view()->installEventFilter(this);
}

// Defined here, where StreamOrderCells is a complete type, because the unique_ptr members need its
// destructor.
TStreamsWindow::~TStreamsWindow() = default;

void TStreamsWindow::bindEvents() {
    // One preview serves both tables and is parented to the window; each default or move action
    // asks it to recount after the edit.
    auto* preview = new StreamOrderPreview(state_, this);
    audioOrder_ = std::make_unique<StreamOrderCells>(
        AudioTable, editing::EditorState::kLists, kDefault, kMove,
        StreamOrderCells::Actions{[this, preview](int k) {
                                      // The edit runs before the request, so the preview sees the
                                      // new order; a rejected edit is caught by guarded, and a
                                      // preview is still requested.
                                      guarded([&] { state_.makeDefaultAudio(k); });
                                      preview->request();
                                  },
                                  [this, preview](int k, int to) {
                                      guarded([&] { state_.moveList(k, to); });
                                      preview->request();
                                  }});
    subtitleOrder_ = std::make_unique<StreamOrderCells>(
        SubtitleTable, editing::EditorState::kSubtitleLists, kDefault, kMove,
        StreamOrderCells::Actions{[this, preview](int k) {
                                      guarded([&] { state_.makeDefaultSubtitle(k); });
                                      preview->request();
                                  },
                                  [this, preview](int k, int to) {
                                      guarded([&] { state_.moveSubtitle(k, to); });
                                      preview->request();
                                  }});
    // Edits are bound to activated, which Qt raises only for the user's choice, so mirrorRow
    // setting the lists never sends an edit back.
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        QComboBox* language = audioLanguage(k);
        connect(language, &QComboBox::activated, this, [this, k, language](int item) {
            guarded([&] { state_.selectCode(k, codeAt(language, item)); });
        });
        QComboBox* purpose = audioPurpose(k);
        connect(purpose, &QComboBox::activated, this, [this, k, purpose](int item) {
            guarded([&] { state_.selectPurpose(k, purposeAt(purpose, item)); });
        });
    }
    for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
        QComboBox* language = subtitleLanguage(k);
        connect(language, &QComboBox::activated, this, [this, k, language](int item) {
            guarded([&] { state_.selectSubtitleCode(k, codeAt(language, item)); });
        });
        QComboBox* purpose = subtitlePurpose(k);
        connect(purpose, &QComboBox::activated, this, [this, k, purpose](int item) {
            guarded([&] { state_.selectSubtitlePurpose(k, purposeAt(purpose, item)); });
        });
    }
    // valueChanged fires for each typed or stepped value, which goes to the state as text;
    // mirrorSubtitles blocks the box while setting it.
    connect(SubtitleCountBox, &QSpinBox::valueChanged, this, [this](int count) {
        guarded([&] { state_.setSubtitleCountText(std::to_string(count)); });
    });
    connectHandler(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    connect(WriteButton, &QPushButton::clicked, this, [this] { guarded(main_.write); });
    // New probe findings change the In VOB column, so they trigger a full mirror.
    connect(Probe, &ProbePanel::findingsChanged, this, &TStreamsWindow::mirrorState);
    // Called last, because it needs the order cells made just above.
    orderTabs();
    // After the sample controls' own handler, which sets the buttons' captions.
    connect(Samples->player(), &StreamPlayer::playingChanged, this, [this](int) {
        const int playing = Samples->player()->playing();
        if (playing > 0) Samples->playButton(playing)->setToolTip(QStringLiteral("Остановить"));
    });
}

void TStreamsWindow::orderTabs() {
    // Row by row, left to right, as the window reads; then what lies below the tables.
    std::vector<QWidget*> order;
    // Six widgets per row: language, purpose, default choice, up, down, then the row's play or
    // show button.
    const auto rows = [&](QTableWidget* table, const StreamOrderCells& cells, auto play) {
        for (int k = 1; k <= table->rowCount(); ++k) {
            order.insert(order.end(),
                         {cellList(table, k, kLanguage), cellList(table, k, kPurpose),
                          cells.defaultChoice(k), cells.upButton(k), cells.downButton(k), play(k)});
        }
    };
    order.push_back(Samples->StartBox);
    rows(AudioTable, *audioOrder_, [this](int k) { return Samples->playButton(k); });
    rows(SubtitleTable, *subtitleOrder_, [this](int k) { return Samples->showButton(k); });
    order.insert(order.end(), {SubtitleCountBox, Probe->ProbeButton, Probe->CancelProbeButton,
                               Probe->TakeCountsButton, WriteButton, CloseButton});
    // Links each neighbouring pair, so Tab walks the list from front to back.
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

QComboBox* TStreamsWindow::audioLanguage(int k) const { return cellList(AudioTable, k, kLanguage); }
QComboBox* TStreamsWindow::audioPurpose(int k) const { return cellList(AudioTable, k, kPurpose); }
QComboBox* TStreamsWindow::subtitleLanguage(int k) const {
    return cellList(SubtitleTable, k, kLanguage);
}
QComboBox* TStreamsWindow::subtitlePurpose(int k) const {
    return cellList(SubtitleTable, k, kPurpose);
}

void TStreamsWindow::showStreams(const QWidget* mainWindow) {
    // Only the first call sizes and places the window; later calls leave the user's size and
    // position alone.
    if (!placed_) {
        // The designed size is the content, plus the scroll frame on both sides, plus the bottom
        // row, which is item 1 of the top layout.
        const QSize designed(Content->width() + Scroll->frameWidth() * 2,
                             Content->height() + Scroll->frameWidth() * 2 +
                                 layout()->itemAt(1)->sizeHint().height());
        placeBeside(this, mainWindow, designed);
        placed_ = true;
    }
    showModeless(this, placed_);
}

const media::ProbeResult* TStreamsWindow::findings() const { return Probe->findings(); }

void TStreamsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Qt marks the widget visible before sending the show event, so mirrorState's isVisible check
    // passes here and the window catches up on changes it skipped while hidden.
    mirrorState();
}

void TStreamsWindow::hideEvent(QHideEvent* event) {
    Samples->stop();
    // The picture belongs to this window: it goes with it.
    Samples->view()->close();
    QWidget::hideEvent(event);
}

void TStreamsWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TStreamsWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Once framed, the first time: later moves are the user's.
    if (settled_ || !isVisible() || frameGeometry().size() == size()) return;
    // Until the window manager adds its frame, frameGeometry matches size; waiting for that lets
    // keepOnScreen measure the real frame, and it runs only once.
    settled_ = true;
    keepOnScreen(this);
}

bool TStreamsWindow::eventFilter(QObject* watched, QEvent* event) {
    // The picture opens first over this window, later where the user left it.
    if (watched == Samples->view() && event->type() == QEvent::Show && !viewPlaced_) {
        viewPlaced_ = true;
        QWidget* view = Samples->view();
        QRect frame = view->frameGeometry();
        // Only the position changes: the centre of the view's frame goes to the centre of this
        // window's frame, and the view keeps its size.
        frame.moveCenter(frameGeometry().center());
        view->move(frame.topLeft());
    }
    // The event is not consumed, so the view still shows as usual.
    return QWidget::eventFilter(watched, event);
}

void TStreamsWindow::mirrorState() {
    // Scans change the state many times over; a hidden window catches up when shown.
    if (!isVisible()) return;
    mirrorAudio();
    mirrorSubtitles();
    Probe->mirrorState();
    Samples->mirror();
    StartLabel->follow();
    mirrorStatus();
}

void TStreamsWindow::mirrorStatus() {
    WriteButton->setEnabled(main_.canWrite());
    if (main_.listsReset()) {
        StatusLine->setText(
            QStringLiteral("Выбор папки отменён, списки сброшены: укажите папку "
                           "ещё раз"));
        // This runs after mirrorSubtitles, so disabling the count box here overrides the state
        // that call set.
        SubtitleCountBox->setEnabled(false);
        return;
    }
    // What this window's actions say goes to the log too; the last line is the latest news.
    const std::vector<std::string>& log = state_.log();
    // Searches from the end for the last non-empty line; a log with none clears both the status
    // text and its tooltip.
    const auto last = std::find_if(log.rbegin(), log.rend(),
                                   [](const std::string& line) { return !line.empty(); });
    const QString line = last == log.rend() ? QString() : fromCore(*last);
    StatusLine->setText(line);
    StatusLine->setToolTip(line);
    // mirrorState calls this after Samples->mirror, so the playing stream's button is left with
    // the stop tooltip.
    if (const int playing = Samples->player()->playing(); playing > 0) {
        Samples->playButton(playing)->setToolTip(QStringLiteral("Остановить"));
    }
}

void TStreamsWindow::mirrorAudio() {
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        // The row shows what shownList gives, while the ordered count below reads state_.list
        // directly.
        const editing::StreamList list = editing::shownList(state_, k);
        mirrorRow(AudioTable, k, list, list.enabled, catalog::audioFormatText(list.attributes));
        AudioTable->item(k - 1, kInVob)->setText(Probe->audioText(k));
    }
    // The streams 1 … N of the count may be reordered.
    int ordered = 0;
    while (ordered < editing::EditorState::kLists && state_.list(ordered + 1).enabled) ++ordered;
    // ordered is the leading run of enabled streams: with streams 1, 2 and 4 enabled it is 2, so
    // stream 4 can be neither moved nor made default.
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        audioOrder_->mirror(k, state_.audioDefaultChosen(), ordered);
    }
}

void TStreamsWindow::mirrorSubtitles() {
    const auto& subtitles = state_.subtitles();
    // The scan enables the streams the title set declares, 1 … declared.
    const int declared = static_cast<int>(
        std::count_if(subtitles.begin(), subtitles.end(), [](const auto& l) { return l.enabled; }));
    // The highest available stream stays visible even past the declared and stated counts.
    int lastAvailable = 0;
    for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
        if (state_.subtitle(k).available) lastAvailable = k;
    }
    const std::optional<int> stated = statedCount(state_.subtitleCountText());
    // The write keeps streams 1 … the stated count; the others are there to be counted back in.
    const int kept = stated.value_or(declared);
    // Example: 4 declared, a stated count of 2 and stream 6 available show rows 1 to 6; only rows
    // 1 and 2 take edits and can be reordered.
    const int shown = std::max({declared, kept, lastAvailable});
    for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
        // Hidden rows keep their widgets, so the tab order and the accessors still find them.
        SubtitleTable->setRowHidden(k - 1, k > shown);
        if (k > shown) continue;
        const editing::StreamList& list = state_.subtitle(k);
        mirrorRow(SubtitleTable, k, list, k <= kept, catalog::subtitleFormatText(list.attributes));
        // Reordering covers only the streams that are both declared and kept.
        subtitleOrder_->mirror(k, state_.subtitleDefaultChosen(), std::min(kept, declared));
        SubtitleTable->item(k - 1, kInVob)->setText(Probe->subtitleText(k));
    }
    // Blocked so that setting the value does not raise valueChanged and send it back as an edit.
    const QSignalBlocker quiet(SubtitleCountBox);
    SubtitleCountBox->setEnabled(state_.disc() && state_.titleSet() != 0);
    // When the stated count cannot be read, the box shows 0.
    SubtitleCountBox->setValue(stated.value_or(0));
}

}  // namespace gui
