/*
 * Handles one found disc. Kinds that cannot be scanned become a single line, and a dry run refuses
 * a disc with a journal. Otherwise the disc is scanned through an Editor, the rules run on the
 * movie's title set or on every title set, and each title set gets one DiscLine. runTitleSet
 * decides whether a title set is unchanged, skipped, refused, would change or is to be written.
 * The states to write are copied out of the editor and written together by writeDisc under
 * run.serialized, which also reports the write to run.written. Faults are turned into lines by
 * describeFault rather than leaving runDisc.
 */
#include "cli/library_disc.h"

#include <filesystem>
#include <mutex>
#include <optional>

#include "cli/library_fault.h"
#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/editor.h"
#include "editing/scan.h"
#include "editing/stream_order.h"
#include "editing/write.h"
#include "ifo/checked_bytes.h"
#include "ifo/disc_source.h"
#include "media/probe.h"
#include "txn/transaction.h"

namespace cli {

namespace {

const std::string kNotAnImage =
    "Файл назван как образ диска, но в нём нет файловой системы ISO 9660 или UDF";
const std::string kFolderUnreadable = "Папку не удалось прочитать: ";
const std::string kJournalInDryRun =
    "Найден журнал прерванной записи: пробный прогон его не трогает, а запуск с --apply сначала "
    "вернёт файлы диска";
const std::string kNoMatch = "На диске нет дорожки ни на одном из языков: ";
// Followed by the file system's name.
const std::string kNetworkRefused =
    "Диск лежит в сетевой файловой системе, и надёжность записи зависит от сервера; запись "
    "выполняется только с --allow-network. Файловая система: ";
// Note for a write that succeeded but whose manifest line failed, so the user learns --undo-batch
// will not undo it.
const std::string kBatchNotNoted =
    "Запись выполнена, но в список пакета не внесена, --undo-batch её не отменит: ";
const std::string kNetworkNote = "сетевая файловая система, запись зависит от сервера: ";

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool startsWith(const std::string& text, const std::string& start) {
    return text.rfind(start, 0) == 0;
}

DiscLine lineOf(const std::string& path, DiscLine::Status status, std::string code,
                std::string message) {
    DiscLine line;
    line.path = path;
    line.status = status;
    line.code = std::move(code);
    line.message = std::move(message);
    return line;
}

// symlink_status counts a journal that is a dangling link as present; an error reading the status
// counts as absent.
bool hasJournal(const std::string& path) {
    const txn::DiscPlace place = editing::placeOf(editing::openDisc(txn::posixStorage(), path));
    std::error_code error;
    return std::filesystem::exists(
        std::filesystem::symlink_status(ifo::joinPath(place.folder, place.journal()), error));
}

// Probes the VOBs of the title set the editor holds, giving the probe that set's IFO bytes under
// their display name.
media::ProbeResult probe(const editing::EditorState& state) {
    const editing::ScannedTitleSet& set = *state.disc()->titleSet(state.titleSet());
    const ifo::DiscSource& source = state.disc()->source;
    const ifo::CheckedBytes vts(set.readBytes(), source.displayPath(set.ifo.name));
    return *media::probeTitleSet(source.path(), set.number, vts,
                                 [](std::uint64_t, std::uint64_t) { return true; });
}

// The rules on the title set the editor holds; true when the run is to write what they changed.
bool runTitleSet(editing::Editor& editor, const DiscRun& run, DiscLine& line) {
    editing::EditorState& state = editor.state();
    line.titleSet = state.titleSet();
    line.scanned = true;
    // Taken before applyRules changes the state, so the line shows the streams as they were.
    line.before = streamsShown(state);
    std::optional<media::ProbeResult> probed;
    if (run.rules.needsProbe()) probed = probe(state);
    RuleOutcome outcome = applyRules(state, run.rules, probed ? &*probed : nullptr);
    line.plan = outcome.changes;
    line.notes.insert(line.notes.end(), outcome.notes.begin(), outcome.notes.end());
    if (line.plan.empty()) {
        // Skipped only when no option matched and some were tried: the unmatched options are
        // joined with ", " into the message.
        if (!outcome.matched && !outcome.unmatched.empty()) {
            std::string options;
            for (const std::string& o : outcome.unmatched)
                options += (options.empty() ? "" : ", ") + o;
            line.status = DiscLine::kSkipped;
            line.code = "no-match";
            line.message = kNoMatch + options;
        } else {
            line.status = DiscLine::kUnchanged;
        }
        return false;
    }
    // Looked up in both modes: a dry run only notes the network file system, and a real run may
    // refuse it.
    const std::optional<std::string> network = run.networkOf(state.disc()->source.path());
    if (!run.apply) {
        // A dry run also tries the stream count and the reorder a write would need, so that a
        // refusal to reorder shows up as refused now rather than at --apply.
        editing::checkedStreamCount(state);
        if (editing::streamOrderOf(state).any()) {
            const std::string remap = editing::describeStreamOrder(state);
            // Only descriptions starting with one of the two refusal prefixes refuse the title
            // set; any other non-empty description becomes a note.
            if (startsWith(remap, editing::kRefuseReorder) ||
                startsWith(remap, editing::kRefuseReorderVob)) {
                line.status = DiscLine::kRefused;
                line.code = "reorder";
                line.message = remap;
                return false;
            }
            if (!remap.empty()) line.notes.push_back(remap);
        }
        if (network) line.notes.push_back(kNetworkNote + *network);
        line.status = DiscLine::kWouldChange;
        return false;
    }
    // With --apply, a disc on a network file system is refused without --allow-network, and
    // nothing of it is written.
    if (network && !run.allowNetwork) {
        line.status = DiscLine::kRefused;
        line.code = "network";
        line.message = kNetworkRefused + *network;
        return false;
    }
    if (network) line.notes.push_back(kNetworkNote + *network);
    return true;
}

// One write for every title set the rules changed (each state holding one): one journal, one
// undo record, one entry of the batch.
void writeDisc(std::vector<editing::EditorState>& states, const DiscRun& run,
               const std::vector<DiscLine*>& lines) {
    // The warning counts before the write let only the warnings the write adds reach each line.
    std::vector<editing::EditorState*> written;
    std::vector<std::size_t> warnings;
    for (editing::EditorState& state : states) {
        written.push_back(&state);
        warnings.push_back(state.warnings().size());
    }
    // A copy: the write replaces the scanned disc.
    const std::string disc = states.front().disc()->source.path();
    // 0 stands for several title sets written in one write, as the written hook expects.
    const int titleSet = states.size() == 1 ? states.front().titleSet() : 0;
    bool changed = false;
    try {
        // The write and its manifest line share one lock, so no other write can come between them
        // and change which undo record store.last returns.
        run.serialized([&] {
            changed = editing::writeChanges(written);
            // A write that found nothing to change left no record for the batch to undo.
            if (!changed) return;
            // The write is done whatever befalls the batch's list of it.
            try {
                run.written(disc, titleSet);
            } catch (const std::exception& e) {
                lines.front()->notes.push_back(kBatchNotNoted + e.what());
            }
        });
    } catch (const std::exception& e) {
        // Any fault of the write marks every title set of the disc, since they were written as
        // one.
        for (DiscLine* line : lines) describeFault(e, *line);
        return;
    }
    for (std::size_t s = 0; s < states.size(); ++s) {
        const std::vector<std::string>& all = states[s].warnings();
        lines[s]->notes.insert(lines[s]->notes.end(), all.begin() + static_cast<long>(warnings[s]),
                               all.end());
        // A write that found nothing to change leaves its lines unchanged rather than changed.
        lines[s]->status = changed ? DiscLine::kChanged : DiscLine::kUnchanged;
    }
}

}  // namespace

// The static mutex is shared by every call; for an image, the lock is held until runDisc returns,
// while folders never take it.
std::vector<DiscLine> runDisc(const FoundDisc& found, const DiscRun& run) {
    // The reader of an image's ISO 9660 directory is not safe on two threads at once: images
    // are read one at a time, folders beside them.
    static std::mutex images;
    std::unique_lock<std::mutex> image(images, std::defer_lock);
    if (found.kind == FoundDisc::kImage) image.lock();
    // Kinds that cannot be scanned get one line each before any scan: a non-image is skipped, an
    // unreadable folder failed.
    if (found.kind == FoundDisc::kNotAnImage) {
        return {lineOf(found.path, DiscLine::kSkipped, "not-a-disc", kNotAnImage)};
    }
    if (found.kind == FoundDisc::kUnreadable) {
        return {
            lineOf(found.path, DiscLine::kFailed, "unreadable", kFolderUnreadable + found.error)};
    }
    std::vector<DiscLine> lines;
    // Each changed title set's edits, written together once the rules have run on all.
    std::vector<editing::EditorState> changed;
    std::vector<std::size_t> changedLines;
    DiscLine current;
    current.path = found.path;
    // The editor's messages go to the line in progress, so a message during one title set lands on
    // that title set's line.
    editing::Editor editor([&](const std::string& message) { current.notes.push_back(message); });
    try {
        // A scan restores an interrupted write first: a dry run leaves such a disc alone.
        const bool journal = hasJournal(found.path);
        // With --apply, the scan restores the journal; a dry run refuses the disc instead.
        if (journal && !run.apply) {
            return {lineOf(found.path, DiscLine::kRefused, "journal", kJournalInDryRun)};
        }
        const auto scan = [&] {
            editor.scan([&] { return std::optional<std::string>(found.path); });
        };
        if (journal) {
            // A scan that restores a journal writes, so it runs under the run's write lock.
            run.serialized(scan);
        } else {
            scan();
        }
        // Of the scan's log, only the note that an interrupted write was undone reaches the line.
        for (const std::string& logged : editor.state().log()) {
            if (logged == txn::kInterruptedWriteUndone) current.notes.push_back(logged);
        }
        const editing::ScannedDisc& disc = *editor.state().disc();
        std::vector<int> titleSets;
        // Every title set the disc resolves by number with --all-title-sets; otherwise only the
        // set the scan selected, and only when the scan completed.
        if (run.rules.allTitleSets) {
            for (const editing::ScannedTitleSet& set : disc.titleSets) {
                if (disc.titleSet(set.number)) titleSets.push_back(set.number);
            }
        } else if (editor.state().scanComplete()) {
            titleSets.push_back(editor.state().titleSet());
        }
        if (titleSets.empty()) {
            return {lineOf(found.path, DiscLine::kSkipped, "no-movie", editing::kNoMovieFound)};
        }
        for (const int number : titleSets) {
            // Only with --all-title-sets is a set selected; otherwise the scan's own selection is
            // used.
            if (run.rules.allTitleSets) editor.selectTitleSet(number);
            if (runTitleSet(editor, run, current)) {
                changed.push_back(editor.state());
                // The copy is plain data: the editor's hooks stay with the editor.
                changed.back().onCountTextChange = nullptr;
                changed.back().onChange = nullptr;
                // The index is taken before the line is pushed, so it addresses that title set's
                // line.
                changedLines.push_back(lines.size());
            }
            lines.push_back(std::move(current));
            // current is reset with the disc's path so that a later fault or message still names
            // the disc.
            current = DiscLine{};
            current.path = found.path;
        }
        // The write waits until the rules have run on every title set, so all changed sets are
        // written at once.
        if (!changed.empty()) {
            std::vector<DiscLine*> written;
            for (const std::size_t l : changedLines) written.push_back(&lines[l]);
            writeDisc(changed, run, written);
        }
    } catch (const std::exception& e) {
        // The disc is written whole or not at all: the title sets it was to change carry the
        // fault too.
        for (DiscLine& line : lines) {
            // A fault reaching here comes before or after the write, not from it, since writeDisc
            // catches its own; would-change lines before it get the fault too.
            if (line.status == DiscLine::kWouldChange) describeFault(e, line);
        }
        for (const std::size_t l : changedLines) describeFault(e, lines[l]);
        // The line in progress also gets the fault and is added: a scan fault leaves this as the
        // disc's only line, and a fault in a title set adds that set's line.
        describeFault(e, current);
        lines.push_back(std::move(current));
    }
    return lines;
}

}  // namespace cli
