/*
 * Builds the streams window: one table row per audio stream and one per subtitle stream, with
 * coding, language and purpose lists, availability, order cells, what a probe found in the VOBs
 * and a listening cell, plus the subtitle count box, the probe panel and a close button. The
 * constructor lays the widgets out, then bindEvents sends every user edit into EditorState through
 * guarded, so an exception reaches the application's handler. mirrorState goes the other way,
 * writing the state into the widgets with their signals blocked so that mirroring never turns back
 * into edits. Order edits also ask a StreamOrderPreview to log the remap they imply.
 */
#include "streams_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <algorithm>
#include <charconv>
#include <optional>

#include "TApplication.h"
#include "catalog/purposes.h"
#include "catalog/stream_format.h"
#include "form_layout.h"
#include "language_combo.h"
#include "probe_panel.h"
#include "purpose_combo.h"
#include "stream_order_cells.h"
#include "stream_order_preview.h"
#include "sample_controls.h"

namespace gui {

namespace {

// One unscaled width per Column, in the enum's order; streamTable scales each of them, and the
// last column then stretches to fill whatever width is left.
constexpr int kColumnWidths[TStreamsWindow::kColumns] = {30, 150, 170, 190, 62, 110, 50, 240, 70};
// The order columns, the probe's and the listening one widen the window and its tables by this.
constexpr int kExtraWidth = 160 + 240 + 70;
// The table heights below reserve 24 for the header plus this per row: the audio table is 24 + 22
// × 8 = 200 high.
constexpr int kRowHeight = 22;

// With the size passed, every byte of the string is converted, not just those up to the first
// null.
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
    table->setHorizontalHeaderLabels({QStringLiteral("№"), QStringLiteral("Формат"),
                                      QStringLiteral("Язык"), QStringLiteral("Назначение"),
                                      QStringLiteral("Доступна"), QStringLiteral("По умолчанию"),
                                      QStringLiteral("Порядок"), QStringLiteral("В VOB"),
                                      QStringLiteral("Проба")});
    // Rows keep a fixed height, so the table heights set in createControls show a known number of
    // rows.
    table->verticalHeader()->hide();
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(scaled(kRowHeight));
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStretchLastSection(true);
    for (int column = 0; column < TStreamsWindow::kColumns; ++column) {
        table->setColumnWidth(column, scaled(kColumnWidths[column]));
    }
    // The table itself takes no selection, edits or focus; changes come only through the cell
    // widgets, so a click on a text cell changes nothing.
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Text items exist only in the text columns; the mirror functions call item(...)->setText
    // without a null check, so each one must be made here. The default, order and listening cells
    // are handed to StreamOrderCells and SampleControls.
    for (int row = 0; row < rows; ++row) {
        for (const int column : {TStreamsWindow::kNumber, TStreamsWindow::kFormat,
                                 TStreamsWindow::kAvailable, TStreamsWindow::kInVob}) {
            auto* item = new QTableWidgetItem;
            // Enabled only: the text shows normally but can be neither selected nor edited.
            item->setFlags(Qt::ItemIsEnabled);
            table->setItem(row, column, item);
        }
        // Rows count from 0 and streams from 1, so row 0 shows "1".
        table->item(row, TStreamsWindow::kNumber)->setText(QString::number(row + 1));
        // setCellWidget gives the table ownership of each list.
        auto* language = new QComboBox;
        makeLanguageList(language);
        table->setCellWidget(row, TStreamsWindow::kLanguage, language);
        auto* purpose = new QComboBox;
        makePurposeList(purpose, purposes);
        table->setCellWidget(row, TStreamsWindow::kPurpose, purpose);
    }
    return table;
}

// Stream k lives in row k − 1. The cast holds only for the language and purpose columns, the only
// ones streamTable fills with a QComboBox.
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
    // Setting the shown item must not fire signals back into the state; the blockers lift when the
    // function returns.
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
    int count = 0;
    // from_chars must take the whole text: "12" gives 12, while "12a", "-1", a number above
    // kSubtitleLists or text with no digits all give nullopt.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc() || end != text.data() + text.size() || count < 0 ||
        count > editing::EditorState::kSubtitleLists) {
        return std::nullopt;
    }
    return count;
}

// Runs an edit from a list's signal; an exception goes to the error box.
template <typename Edit>
void guarded(Edit edit) {
    // Catches everything so that nothing thrown from a signal handler leaves the handler; the user
    // sees it through HandleException instead.
    try {
        edit();
    } catch (...) {
        Application()->HandleException(std::current_exception());
    }
}

}  // namespace

TStreamsWindow::TStreamsWindow(editing::EditorState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName(QStringLiteral("StreamsWindow"));
    setWindowTitle(QStringLiteral("Дорожки и субтитры"));
    // 640 + 470 = 1110 wide: the tables' 620 + kExtraWidth plus a 10 margin on each side.
    fixDialogBorder(this, 640 + kExtraWidth, 690);
    setFont(sansFont(11));
    // Closing it only hides it; the main window alone ends the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    // bindEvents connects AudioTable, SubtitleTable, Probe and CloseButton, so they must exist
    // before it runs.
    createControls();
    bindEvents();
}

void TStreamsWindow::createControls() {
    AudioLabel =
        make<QLabel>(this, "AudioLabel", QStringLiteral("Звуковые дорожки"), 10, 10, 300, 14);
    AudioLabel->setFont(sansFont(11, true));
    // 8 rows fit in 200, from 28 to 228, just above the subtitle label at 238.
    AudioTable =
        streamTable(this, "AudioTable", editing::EditorState::kLists, catalog::audioPurposes(), 10,
                    28, 620 + kExtraWidth, 24 + kRowHeight * 8);
    SubtitleLabel =
        make<QLabel>(this, "SubtitleLabel", QStringLiteral("Субтитры"), 10, 238, 300, 14);
    SubtitleLabel->setFont(sansFont(11, true));
    // 24 + 22 × 11 = 266 high, from 256 to 522, so 11 of the subtitle rows show at once above the
    // count label at 531.
    SubtitleTable =
        streamTable(this, "SubtitleTable", editing::EditorState::kSubtitleLists,
                    catalog::subtitlePurposes(), 10, 256, 620 + kExtraWidth, 24 + kRowHeight * 11);
    SubtitleCountLabel = make<QLabel>(
        this, "SubtitleCountLabel",
        QStringLiteral("Количество реальных дорожек субтитров в фильме:"), 10, 531, 290, 14);
    SubtitleCountBox = make<QSpinBox>(this, "SubtitleCountBox", 300, 528, 50, 21);
    // The same range statedCount accepts, so every value the box can show reads back as a stated
    // count.
    SubtitleCountBox->setRange(0, editing::EditorState::kSubtitleLists);
    SubtitleCountBox->setToolTip(
        QStringLiteral("Сюда программа вносит кол-во прописанных в ДВД дорожек субтитров, вы "
                       "можете указать тут их реальное число"));
    WriteNote = make<QLabel>(this, "WriteNote",
                             QStringLiteral("Изменения записывает кнопка «Записать все изменения» "
                                            "главного окна"),
                             10, 564, 440, 14);
    CloseButton = make<QPushButton>(this, "CloseButton", 545 + kExtraWidth, 557, 85, 25);
    Probe = new ProbePanel(state_, this);
    // From 592, 92 high, the panel ends at 684, inside the window's 690.
    place(Probe, 10, 592, 620 + kExtraWidth, 92);
    CloseButton->setText(QStringLiteral("Закрыть"));
    // SampleControls gets both tables and the listening column for its cells.
    Samples = new SampleControls(this, state_, AudioTable, SubtitleTable, kListen);
}

TStreamsWindow::~TStreamsWindow() = default;

void TStreamsWindow::bindEvents() {
    // A child of the window, the preview lives as long as it does; both tables' order cells share
    // it.
    auto* preview = new StreamOrderPreview(state_, this);
    audioOrder_ = std::make_unique<StreamOrderCells>(
        AudioTable, editing::EditorState::kLists, kDefault, kMove,
        StreamOrderCells::Actions{[this, preview](int k) {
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
    // Each row is connected once; k is captured by value, so each handler edits its own stream.
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        QComboBox* language = audioLanguage(k);
        // activated fires only on the user's choice, also when the same item is chosen again, and
        // not when mirroring sets the item.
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
    // Unlike activated, valueChanged also fires on a set from code, which is why mirrorSubtitles
    // blocks the box's signals. The count goes to the state as the text statedCount parses back.
    connect(SubtitleCountBox, &QSpinBox::valueChanged, this, [this](int count) {
        guarded([&] { state_.setSubtitleCountText(std::to_string(count)); });
    });
    // close() only hides this window, so hideEvent runs and stops the samples.
    connectHandler(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // A finished probe changes what the VOB cells show, so the rows are mirrored again.
    connect(Probe, &ProbePanel::findingsChanged, this, &TStreamsWindow::mirrorState);
}

QComboBox* TStreamsWindow::audioLanguage(int k) const { return cellList(AudioTable, k, kLanguage); }
QComboBox* TStreamsWindow::audioPurpose(int k) const { return cellList(AudioTable, k, kPurpose); }
QComboBox* TStreamsWindow::subtitleLanguage(int k) const {
    return cellList(SubtitleTable, k, kLanguage);
}
QComboBox* TStreamsWindow::subtitlePurpose(int k) const {
    return cellList(SubtitleTable, k, kPurpose);
}

void TStreamsWindow::showStreams() { showModeless(this, placed_); }

void TStreamsWindow::showEvent(QShowEvent* event) {
    // By the time the event arrives the window counts as visible, so mirrorState's early return
    // does not fire.
    QWidget::showEvent(event);
    mirrorState();
}

void TStreamsWindow::hideEvent(QHideEvent* event) {
    // Stops playback before the window disappears, so no sound goes on from a closed window.
    Samples->stop();
    QWidget::hideEvent(event);
}

void TStreamsWindow::mirrorState() {
    // Scans change the state many times over; a hidden window catches up when shown.
    if (!isVisible()) return;
    mirrorAudio();
    mirrorSubtitles();
    // The rows above already took the probe's texts; this refreshes the panel's buttons and its
    // list of undeclared streams.
    Probe->mirrorState();
    Samples->mirror();
}

void TStreamsWindow::mirrorAudio() {
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        const editing::StreamList& list = state_.list(k);
        // An audio stream's lists take edits only while it is enabled.
        mirrorRow(AudioTable, k, list, list.enabled, catalog::audioFormatText(list.attributes));
        AudioTable->item(k - 1, kInVob)->setText(Probe->audioText(k));
    }
    // The streams 1 … N of the count may be reordered.
    int ordered = 0;
    while (ordered < editing::EditorState::kLists && state_.list(ordered + 1).enabled) ++ordered;
    // ordered is the length of the leading run of enabled streams: with 1–3 enabled, 4 not and 5
    // enabled it is 3, and stream 5 falls outside it.
    for (int k = 1; k <= editing::EditorState::kLists; ++k) {
        audioOrder_->mirror(k, state_.audioDefaultChosen(), ordered);
    }
}

void TStreamsWindow::mirrorSubtitles() {
    const auto& subtitles = state_.subtitles();
    // The scan enables the streams the title set declares, 1 … declared.
    const int declared = static_cast<int>(
        std::count_if(subtitles.begin(), subtitles.end(), [](const auto& l) { return l.enabled; }));
    // The highest-numbered stream that a program chain plays, or 0 for none.
    int lastAvailable = 0;
    for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
        if (state_.subtitle(k).available) lastAvailable = k;
    }
    const std::optional<int> stated = statedCount(state_.subtitleCountText());
    // The write keeps streams 1 … the stated count; the others are there to be counted back in.
    const int kept = stated.value_or(declared);
    // For example, 4 declared, 2 stated and stream 6 last available show 6 rows; rows 1–2 take
    // edits and the order cells reach stream min(2, 4) = 2.
    const int shown = std::max({declared, kept, lastAvailable});
    for (int k = 1; k <= editing::EditorState::kSubtitleLists; ++k) {
        // Hidden rows are skipped, so their cells keep whatever they last showed until they are
        // shown again.
        SubtitleTable->setRowHidden(k - 1, k > shown);
        if (k > shown) continue;
        const editing::StreamList& list = state_.subtitle(k);
        mirrorRow(SubtitleTable, k, list, k <= kept, catalog::subtitleFormatText(list.attributes));
        subtitleOrder_->mirror(k, state_.subtitleDefaultChosen(), std::min(kept, declared));
        SubtitleTable->item(k - 1, kInVob)->setText(Probe->subtitleText(k));
    }
    const QSignalBlocker quiet(SubtitleCountBox);
    // The count means nothing without a disc and a title set.
    SubtitleCountBox->setEnabled(state_.disc() && state_.titleSet() != 0);
    // A missing or unreadable stated count shows as 0; the blocker keeps that 0 from being written
    // back over the state's text.
    SubtitleCountBox->setValue(stated.value_or(0));
}

}  // namespace gui
