/*
 * Parses the library command line, then either undoes a recorded batch or walks the root for discs
 * and runs each through runDisc on a pool of threads. In the disc path, --apply first makes a
 * batch id and its manifest. The DiscRun's serialized hook passes every writing step through one
 * mutex, and its written hook records each write in the manifest. A Printer keeps each disc's
 * lines by its index in the walk, prints JSON lines in walk order and keeps the tally behind the
 * summary, the table and the exit status. isLibraryCommand lets the caller choose this mode before
 * any parsing.
 */
#include "cli/library_app.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "catalog/languages.h"
#include "cli/cli_app.h"
#include "cli/command_line.h"
#include "cli/library_batch.h"
#include "cli/library_disc.h"
#include "cli/library_discovery.h"
#include "cli/library_report.h"
#include "cli/library_undo.h"
#include "cli/usage_error.h"
#include "ifo/error.h"

namespace cli {

namespace {

// Handed to runEndedByCommandLine; the second form is the undo mode, which takes no rules.
constexpr const char* kUsage =
    "Usage: trovik-cli --library ROOT [--prefer-audio LANGS] [--prefer-sub LANGS|none]\n"
    "       [--counts-from-vob] [--forced-from-vob] [--all-title-sets] [--apply]\n"
    "       [--allow-network] [--jobs N] [--json]\n"
    "       trovik-cli --library ROOT --undo-batch ID [--json]";

// Parsed values for one run; a set undoBatch chooses runUndo over the disc walk, and jobs starts
// at 2 when --jobs is absent.
struct LibraryOptions {
    std::string root;
    LibraryRules rules;
    bool apply = false;
    bool allowNetwork = false;
    int jobs = 2;
    bool json = false;
    std::optional<std::string> undoBatch;
};

// "ru,en": two-letter codes, each once; "none" last, where allowed.
std::vector<std::string> parseLanguages(const std::string& option, const std::string& text,
                                        bool noneAllowed) {
    // Split on every comma, keeping empty pieces, so that "ru,,en" yields an empty code for the
    // check below to reject instead of dropping it silently.
    std::vector<std::string> codes;
    std::size_t at = 0;
    // Looping while at <= size pushes the piece after the last comma too: for "ru,en", the first
    // find gives 2 ("ru", at 3), the second finds nothing, min gives 5 ("en", at 6), and 6 > 5
    // ends the loop.
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        codes.push_back(text.substr(at, comma - at));
        at = comma + 1;
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        // kNoSubtitle passes only in the last place and only when allowed; anywhere else it falls
        // through to the language check and is refused.
        if (noneAllowed && codes[i] == kNoSubtitle && i + 1 == codes.size()) continue;
        if (!catalog::isLanguageCode(codes[i])) {
            throw UsageError(option + " " + text +
                             ": each of LANGS must be a two-letter ISO 639-1 "
                             "code" +
                             (noneAllowed ? ", and none may only come last" : ""));
        }
    }
    return codes;
}

// Registers the options on app, parses, then checks what CLI11 cannot: the language lists, the
// batch id and the root's existence. Every failure is a UsageError.
LibraryOptions parse(int argc, const char* const* argv, CLI::App& app) {
    LibraryOptions options;
    std::string audio, subtitles;
    app.add_option("--library", options.root,
                   "the folder of the library: every DVD-Video folder and DVD image under it, "
                   "without following symbolic links")
        ->required()
        ->type_name("ROOT");
    CLI::Option* preferAudio = app.add_option(
        "--prefer-audio", audio,
        "make the first audio stream in the first of LANGS (e.g. ru,en) that the title set has "
        "the default, as --default-audio does");
    preferAudio->type_name("LANGS");
    CLI::Option* preferSub = app.add_option(
        "--prefer-sub", subtitles,
        "likewise for the subtitles; none as the last choice, when the title set has none of "
        "the languages before it, starts the title with no subtitle shown, as --default-sub "
        "none does");
    preferSub->type_name("LANGS");
    CLI::Option* counts = app.add_flag(
        "--counts-from-vob", options.rules.countsFromVob,
        "lower the audio and subtitle counts to the last stream with packets in the VOBs");
    CLI::Option* forced = app.add_flag(
        "--forced-from-vob", options.rules.forcedFromVob,
        "give the purpose forced to a subtitle stream all of whose pictures are forced, and "
        "report streams with some forced pictures");
    app.add_flag("--all-title-sets", options.rules.allTitleSets,
                 "apply the rules to every title set, not only the movie's");
    CLI::Option* apply = app.add_flag(
        "--apply", options.apply,
        "write the changes, each disc as one write (all its title sets), as one batch; without it "
        "nothing is written or made");
    app.add_flag("--allow-network", options.allowNetwork,
                 "write discs on a network file system (NFS, SMB/CIFS) too");
    // CLI::Range rejects values outside 1..64 during app.parse, before any thread count is derived
    // from jobs.
    app.add_option("--jobs", options.jobs, "discs scanned and probed at once (default 2)")
        ->type_name("N")
        ->check(CLI::Range(1, 64));
    app.add_flag("--json", options.json, "one JSON object per line, then a summary line");
    // The excludes make --undo-batch together with --apply or any rule option a parse error, so an
    // undo never runs alongside a scan's rules.
    app.add_option("--undo-batch", options.undoBatch,
                   "undo the writes of batch ID, each where it is still its disc's last")
        ->type_name("ID")
        ->excludes(apply)
        ->excludes(preferAudio)
        ->excludes(preferSub)
        ->excludes(counts)
        ->excludes(forced);
    app.footer(
        "Exit status: 0 every disc unchanged or changed (or undone), 1 a disc failed or was "
        "refused, 2 usage error, 3 a dry run found a disc to change.");
    app.parse(argc, argv);
    // CLI11 only stores the raw text; an empty value leaves the rule's list untouched rather than
    // parsing an empty code.
    if (!audio.empty()) options.rules.preferAudio = parseLanguages("--prefer-audio", audio, false);
    if (!subtitles.empty()) {
        options.rules.preferSubtitles = parseLanguages("--prefer-sub", subtitles, true);
    }
    // readBatch uses the id as a file name, so it is checked here, before any file is opened.
    if (options.undoBatch && !isBatchId(*options.undoBatch)) {
        throw UsageError("--undo-batch " + *options.undoBatch + ": not a batch id");
    }
    std::error_code error;
    // The error_code overload does not throw: a path that cannot be checked is reported as
    // missing.
    if (!std::filesystem::exists(options.root, error)) {
        throw UsageError("--library " + options.root + ": no such folder or file");
    }
    // The absolute, normalized form is what findDiscs, printTable and the printed undo hint all
    // receive.
    options.root = std::filesystem::absolute(options.root).lexically_normal().string();
    return options;
}

// Prints each disc's JSON lines as soon as every disc before it has been printed, so that the
// order is the walk's whatever the jobs' order; shows the progress on a terminal.
class Printer {
  public:
    // done_ gets one empty slot per found disc; progress goes to err only when stderr is a
    // terminal, so redirected output carries no carriage returns.
    Printer(std::ostream& out, std::ostream& err, std::size_t discs, bool json,
            std::optional<std::string> batch)
        : out_(out),
          err_(err),
          done_(discs),
          json_(json),
          batch_(std::move(batch)),
          terminal_(isatty(STDERR_FILENO) == 1) {}

    // Called from any worker. Under the lock it stores the disc's lines, then prints and tallies
    // every consecutive filled slot from next_. Example with discs 0, 1 and 2: if 2 finishes
    // first, nothing prints; then 0 prints and next_ stops at the empty slot 1; then 1 prints and
    // 2 follows.
    void finished(std::size_t disc, std::vector<DiscLine> lines) {
        const std::lock_guard<std::mutex> lock(mutex_);
        done_[disc] = std::move(lines);
        ++finished_;
        for (; next_ < done_.size() && done_[next_]; ++next_) {
            for (const DiscLine& line : *done_[next_]) {
                tally_.add(line);
                if (json_) out_ << jsonLine(line, batch_) << '\n' << std::flush;
            }
        }
        // Counts finished discs, not printed ones; the "\r" rewrites the same terminal line each
        // time.
        if (terminal_) err_ << "\r" << finished_ << " / " << done_.size() << std::flush;
    }

    // Dereferences every slot, so it is only called once every disc has finished, after the jobs
    // are joined.
    std::vector<DiscLine> lines() const {
        std::vector<DiscLine> all;
        for (const auto& lines : done_) all.insert(all.end(), lines->begin(), lines->end());
        return all;
    }
    LibraryTally tally() const {
        LibraryTally tally = tally_;
        // The disc count is the number found, not the number of lines, since a disc may give one
        // line per title set.
        tally.discs = static_cast<int>(done_.size());
        return tally;
    }
    void close() {
        // Ends the progress line so that the table or summary starts on its own line; with no
        // discs no progress was written.
        if (terminal_ && !done_.empty()) err_ << '\n';
    }

  private:
    std::ostream& out_;
    std::ostream& err_;
    std::mutex mutex_;
    // Indexed by the disc's place in the walk; a slot stays empty until that disc finishes.
    std::vector<std::optional<std::vector<DiscLine>>> done_;
    // The first slot not yet printed and tallied; every slot before it has been.
    std::size_t next_ = 0;
    std::size_t finished_ = 0;
    LibraryTally tally_;
    bool json_;
    std::optional<std::string> batch_;
    bool terminal_;
};

int exitStatus(const LibraryTally& tally, bool dryRun) {
    // A failed or refused disc outweighs a would-change, and a would-change only matters in a dry
    // run.
    if (tally[DiscLine::kFailed] || tally[DiscLine::kRefused]) return kExitFailed;
    if (dryRun && tally[DiscLine::kWouldChange]) return kExitWouldChange;
    return kExitOk;
}

// Reads the manifest, undoes its entries and reports one line each; a batch that cannot be read
// ends the run with kExitFailed before anything is undone.
int runUndo(const LibraryOptions& options, std::ostream& out, std::ostream& err) {
    std::vector<BatchEntry> entries;
    try {
        entries = readBatch(*options.undoBatch);
    } catch (const ifo::Error& e) {
        err << "trovik-cli: " << e.what() << '\n';
        return kExitFailed;
    }
    const std::vector<DiscLine> lines = undoBatch(entries);
    LibraryTally tally;
    // Here the count is the number of lines, one per batch entry.
    tally.discs = static_cast<int>(lines.size());
    for (const DiscLine& line : lines) {
        tally.add(line);
        if (options.json) out << jsonLine(line, options.undoBatch) << '\n';
    }
    if (options.json) {
        out << jsonSummary(tally, options.undoBatch, false) << '\n';
    } else {
        printTable(out, lines, options.root, tally);
    }
    // A write left in place is not undone: the batch is not.
    return tally[DiscLine::kSkipped] ? kExitFailed : exitStatus(tally, false);
}

// Finds every disc before any is processed, so that the Printer can size its slots and jobs can
// take discs by index.
int runDiscs(const LibraryOptions& options, std::ostream& out, std::ostream& err) {
    const std::vector<FoundDisc> found = findDiscs(options.root);
    std::optional<std::string> batch;
    std::unique_ptr<BatchManifest> manifest;
    if (options.apply) {
        batch = newBatchId();
        try {
            // The manifest is made before any disc is touched, so a failure to create it stops the
            // run with nothing written.
            manifest = std::make_unique<BatchManifest>(*batch);
        } catch (const ifo::Error& e) {
            err << "trovik-cli: " << e.what() << '\n';
            return kExitFailed;
        }
        // The batch id is printed before any disc's lines.
        if (options.json) {
            out << nlohmann::json({{"batch", *batch}}).dump() << '\n';
        } else {
            out << "Пакет записи: " << *batch << '\n';
        }
    }
    std::mutex writes;
    DiscRun run;
    run.rules = options.rules;
    run.apply = options.apply;
    run.allowNetwork = options.allowNetwork;
    // One mutex shared by every job: writes, and scans that restore an interrupted write, run one
    // at a time across the run.
    run.serialized = [&](const std::function<void()>& step) {
        const std::lock_guard<std::mutex> lock(writes);
        step();
    };
    // manifest exists only with --apply; runTitleSet asks for a write only when run.apply is set,
    // so this hook is reached only then.
    run.written = [&](const std::string& disc, int titleSet) {
        manifest->recordWrite(disc, titleSet);
    };

    Printer printer(out, err, found.size(), options.json, batch);
    // Each increment hands out one disc index, so every disc is taken by exactly one worker.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t d; (d = next++) < found.size();)
            printer.finished(d, runDisc(found[d], run));
    };
    std::vector<std::thread> jobs;
    // Never more workers than discs, and at least one: with --jobs 4 and 2 discs, count is 2; with
    // no discs it is 1 and work returns at once.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(options.jobs),
                                                    std::max<std::size_t>(found.size(), 1));
    // Starts at 1 because the calling thread runs work itself as the last worker.
    for (std::size_t j = 1; j < count; ++j) jobs.emplace_back(work);
    work();
    // Every worker must finish before the Printer's tally and lines are read.
    for (std::thread& job : jobs) job.join();
    printer.close();

    const LibraryTally tally = printer.tally();
    if (options.json) {
        // The dry-run flag passed on is the absence of --apply.
        out << jsonSummary(tally, batch, !options.apply) << '\n';
    } else {
        printTable(out, printer.lines(), options.root, tally);
        if (batch) {
            out << "Пакет записи: " << *batch << "; отмена: trovik-cli --library " << options.root
                << " --undo-batch " << *batch << '\n';
        }
    }
    return exitStatus(tally, !options.apply);
}

}  // namespace

// Checks every argument, values of other options included; 10 is the length of "--library=", so
// both "--library ROOT" and "--library=ROOT" match.
bool isLibraryCommand(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--library") == 0 || std::strncmp(argv[i], "--library=", 10) == 0)
            return true;
    }
    return false;
}

int runLibrary(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    // The App is built here and handed to parse, which registers the options on it.
    CLI::App app{
        "Applies rules to every DVD-Video folder and image of a library: a dry run "
        "unless --apply.",
        "trovik-cli"};
    LibraryOptions options;
    // A status from runEndedByCommandLine ends the run with it; otherwise options holds what parse
    // returned.
    if (const std::optional<int> status = runEndedByCommandLine(
            [&] { options = parse(argc, argv, app); }, app, kUsage, out, err)) {
        return *status;
    }
    return options.undoBatch ? runUndo(options, out, err) : runDiscs(options, out, err);
}

}  // namespace cli
