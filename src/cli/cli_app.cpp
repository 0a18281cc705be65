/*
 * Implements the trovik-cli command for one disc: it parses and checks the options with CLI11,
 * then scans the folder through an editing::Editor, applies the edits in a fixed order, and
 * writes, undoes, probes or extracts samples as asked. Stream options arrive as raw K=VALUE
 * strings and become typed choices only after CLI11 has parsed, so their errors share the usage
 * path. Failures of the scan and of later steps are caught into an Outcome, so the report is still
 * printed before the message. Usage errors found after the scan abort before any write.
 */
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalog/conversions.h"
#include "catalog/languages.h"
#include "catalog/purposes.h"
#include "cli/command_line.h"
#include "cli/library_app.h"
#include "cli/probe_report.h"
#include "cli/report.h"
#include "cli/sample_request.h"
#include "cli/stream_choice.h"
#include "cli/stream_order_options.h"
#include "cli/usage_error.h"
#include "editing/editor.h"
#include "editing/error_text.h"
#include "editing/stream_order.h"
#include "ifo/error.h"

namespace cli {

namespace {

// Printed above the message of every usage error, whether CLI11, the option checks or the
// post-scan stream check raised it.
constexpr const char* kUsage =
    "Usage: trovik-cli [--json] FOLDER [--title-set N] [--count TEXT] [--audio-order LIST]\n"
    "       [--default-audio K] [--sub-order LIST] [--default-sub K|none] [--lang K=CODE|none]...\n"
    "       [--audio-purpose K=PURPOSE]... [--sub-count N] [--sub K=CODE|none]...\n"
    "       [--sub-purpose K=PURPOSE]... [--probe] [--restore-from-backup] [--write | --undo]\n"
    "       [--audio-sample K=FILE.wav]... [--subtitle-sample K=FILE.png]... [--sample-start S]\n"
    "       trovik-cli --library ROOT [RULES] [--apply] ... (see trovik-cli --library . --help)";

// TROVIK_VERSION must expand to a string literal, which the adjacent literal is joined to at
// compile time.
constexpr const char* kVersion = "trovik-cli " TROVIK_VERSION;
constexpr const char* kReportLost =
    "отчёт вывести не удалось: стандартный вывод не принимает данные";
// Chosen when a write or undo already happened, so a lost report does not hide that the disc
// changed.
constexpr const char* kReportLostAfterWrite =
    "отчёт вывести не удалось: стандартный вывод не принимает данные. Сама запись (или отмена) "
    "выполнена";

// "K=VALUE" with K from 1 to `lists`.
std::pair<int, std::string> splitChoice(const std::string& option, const std::string& text,
                                        int lists) {
    // When streamChoice returns nothing, the text is reported as a usage error that names the
    // allowed range, e.g. "K must be a stream number from 1 to 8" for --lang.
    const std::optional<StreamChoice> choice = streamChoice(text, lists);
    if (!choice) {
        throw UsageError(option + " " + text + ": K must be a stream number from 1 to " +
                         std::to_string(lists));
    }
    return {choice->k, choice->value};
}

// One --lang or --sub choice, after its K and code have been checked.
struct CodeChoice {
    int list;
    std::string code;    // empty for "none"
    std::string option;  // as given, for messages
};

// "none" is taken before the catalogue check and becomes an empty code; anything else must be a
// code isLanguageCode accepts, so "DE", "eng" or an empty value are usage errors.
CodeChoice parseCode(const std::string& option, const std::string& text, int lists) {
    auto [k, code] = splitChoice(option, text, lists);
    if (code == "none") return {k, "", option + " " + text};
    if (!catalog::isLanguageCode(code)) {
        throw UsageError(option + " " + text + ": not a two-letter ISO 639-1 language code");
    }
    return {k, code, option + " " + text};
}

struct PurposeChoice {
    int list;
    int purpose;
    std::string option;
};

PurposeChoice parsePurpose(const std::string& option, const std::string& text, int lists,
                           const std::vector<catalog::Purpose>& purposes) {
    const auto [k, word] = splitChoice(option, text, lists);
    const catalog::Purpose* purpose = catalog::findPurpose(purposes, word);
    if (!purpose) {
        std::string words;
        // The allowed words are joined with "|" only between them, e.g.
        // "unspecified|normal|impaired|comments|comments2" for audio.
        for (const catalog::Purpose& p : purposes) words += (words.empty() ? "" : "|") + p.word;
        throw UsageError(option + " " + text + ": the purpose must be one of " + words);
    }
    // The choice keeps the purpose's numeric value, the form that selectPurpose and
    // selectSubtitlePurpose take.
    return {k, purpose->value, option + " " + text};
}

// Everything the command line asked for. Optional fields stay empty when their option was absent,
// and applyEdits then leaves that part of the state as the scan found it.
struct Options {
    std::string folder;
    std::optional<int> titleSet;
    std::optional<std::string> count;
    std::vector<CodeChoice> languages;
    std::vector<PurposeChoice> audioPurposes;
    std::optional<int> subtitleCount;
    std::vector<CodeChoice> subtitles;
    std::vector<PurposeChoice> subtitlePurposes;
    StreamOrderOptions order;
    bool write = false;
    bool undo = false;
    bool restore = false;
    bool json = false;
    bool probe = false;
    std::vector<SampleRequest> samples;
    // Seconds into the longest title; checked after parsing to be 0 or more.
    double sampleStart = 0;
};

// Applies the options in a fixed order: the title set first, so every later step edits the chosen
// set; then the audio count and the stream order, which reads both counts; then the per-stream
// codes and purposes, whose K therefore numbers the streams as the reorder left them.
void applyEdits(editing::Editor& editor, const Options& options) {
    editing::EditorState& state = editor.state();
    if (options.titleSet) editor.selectTitleSet(*options.titleSet);
    if (options.count) state.setCountText(*options.count);
    // Without --sub-count, the count the scan left in the state is used; a count text that is not
    // a number counts as 0, as does the audio count below.
    const int subtitleCount = options.subtitleCount
                                  ? *options.subtitleCount
                                  : catalog::TryStrToInt(state.subtitleCountText()).value_or(0);
    try {
        applyStreamOrder(state, options.order, catalog::TryStrToInt(state.countText()).value_or(0),
                         subtitleCount);
    } catch (const StreamOrderUsage& e) {
        throw UsageError(e.what());
    }
    // A write logs what it remaps itself.
    if (!options.write) {
        // Without a write, the remapping is logged here so a dry run still shows it; an empty
        // description means there is no reorder.
        const std::string remap = editing::describeStreamOrder(state);
        if (!remap.empty()) state.appendLog(remap);
    }
    for (const CodeChoice& choice : options.languages) state.selectCode(choice.list, choice.code);
    for (const PurposeChoice& choice : options.audioPurposes) {
        state.selectPurpose(choice.list, choice.purpose);
    }
    if (options.subtitleCount) state.setSubtitleCountText(std::to_string(*options.subtitleCount));
    for (const CodeChoice& choice : options.subtitles) {
        state.selectSubtitleCode(choice.list, choice.code);
    }
    for (const PurposeChoice& choice : options.subtitlePurposes) {
        state.selectSubtitlePurpose(choice.list, choice.purpose);
    }
}

// An edit of a stream that the counts leave out would be dropped by the write without a word:
// it is a usage error instead, found once the scan has read the counts.
void checkStreamsAvailable(const editing::EditorState& state, const Options& options) {
    // Audio availability is the list's enabled flag; subtitles are compared with the count text,
    // e.g. --sub 3=de against a count of "2" fails, and a count that is not a number allows none.
    const auto audio = [&](int list, const std::string& option) {
        if (state.list(list).enabled) return;
        throw UsageError(option + ": audio stream " + std::to_string(list) +
                         " is not available, the audio stream count is " + state.countText());
    };
    for (const CodeChoice& choice : options.languages) audio(choice.list, choice.option);
    for (const PurposeChoice& choice : options.audioPurposes) audio(choice.list, choice.option);
    const int subtitles = catalog::TryStrToInt(state.subtitleCountText()).value_or(0);
    const auto subtitle = [&](int list, const std::string& option) {
        if (list <= subtitles) return;
        throw UsageError(option + ": subtitle stream " + std::to_string(list) +
                         " is not available, the subtitle stream count is " +
                         state.subtitleCountText());
    };
    for (const CodeChoice& choice : options.subtitles) subtitle(choice.list, choice.option);
    for (const PurposeChoice& choice : options.subtitlePurposes) {
        subtitle(choice.list, choice.option);
    }
}

using Log = std::function<void(const std::string&)>;

// The samples asked for, of the title set the edits left chosen; the first that fails ends
// the run.
void writeSamples(const editing::EditorState& state, const Options& options, const Log& log) {
    // Each request is copied, so filling in onDisc leaves the options unchanged.
    for (SampleRequest request : options.samples) {
        // K as the options number it now; the disc still holds it as scanned.
        const editing::StreamList& list = request.kind == SampleRequest::kAudio
                                              ? state.list(request.stream)
                                              : state.subtitle(request.stream);
        // from is the scanned number of the stream now at K, which is how the VOBs still identify
        // it.
        request.onDisc = list.from;
        const SampleResult result = writeSample(request, state.disc()->source.path(),
                                                state.titleSet(), options.sampleStart);
        // A failed sample ends the loop; runEdits reports the ifo::Error it throws as a failure,
        // exit 1.
        if (!result.written) throw ifo::Error(result.messages);
        // Messages that come with a written sample are only logged to err.
        if (!result.messages.empty()) log(result.messages);
    }
}

// Runs the steps in order: scan, optional restore, edits, the post-scan stream check, probe,
// write, player start lines, undo, samples. A failure stops the remaining steps and fills the
// outcome's error fields instead of throwing; only UsageError leaves.
Outcome runEdits(editing::Editor& editor, const Options& options, std::ostream& err) {
    const Log log = [&](const std::string& line) { err << line << '\n'; };
    Outcome outcome;
    try {
        // The scan asks for the folder through a callback; this one always answers with the folder
        // from the command line.
        editor.scan([&] { return std::optional<std::string>(options.folder); });
        if (options.restore) {
            // Restoring comes before any edit, so the edits apply to the restored files.
            editor.restoreFromBackups();
            outcome.restored = true;
        }
        applyEdits(editor, options);
        // A scan that found no title set to edit is reported as it is, not as a usage error.
        if (editor.state().scanComplete()) checkStreamsAvailable(editor.state(), options);
        if (options.probe) outcome.probe = probeChosenTitleSet(editor.state(), err);
        // What a player will start with, and whether the write would change that; after a
        // write, what it starts with now (the write reads the VOBs only through its session).
        const bool reordered = editing::streamOrderOf(editor.state()).any();
        if (options.write) {
            outcome.changed = editor.write();
            outcome.written = true;
        }
        // Start lines are computed only for a scanned disc, and only when JSON needs them or a
        // reorder can change them.
        if (editor.state().disc() && (options.json || reordered)) {
            outcome.starts = editing::playerStarts(
                editor.state().storage(), editing::streamOrderOf(editor.state()),
                *editor.state().disc(), editor.state().titleSet());
            std::vector<std::string> lines = editing::playerStartLines(outcome.starts);
            // After a write that reports where playback now starts, that single line replaces the
            // forecast lines.
            if (options.write && outcome.starts.now) {
                lines = {"Теперь плеер начнёт с: " + plan::startText(*outcome.starts.now)};
            }
            for (const std::string& line : lines) editor.state().appendLog(line);
        }
        if (options.undo && editor.state().interruptedWriteUndone()) {
            // The scan rolled back an interrupted write: that is what this undo undoes.
            outcome.undone = outcome.recovered = true;
        } else if (options.undo) {
            // Otherwise the editor undoes the last write; undone records whether it did.
            outcome.undone = editor.undo();
        }
        // Samples come last, so the write and undo above take place even when a sample fails.
        writeSamples(editor.state(), options, log);
    } catch (const UsageError&) {
        throw;
    } catch (const ifo::Error& e) {
        outcome.error = editing::errorBoxText(e.what());
        outcome.errorCode = e.errorCode();
        // An empty file or hint is left unset, so the report prints neither.
        if (!e.file().empty()) outcome.errorFile = e.file();
        if (!e.hint().empty()) outcome.hint = e.hint();
    } catch (const std::exception& e) {
        // Other exceptions give only a message, with no code, file or hint.
        outcome.error = editing::errorBoxText(e.what());
    }
    return outcome;
}

}  // namespace

// Library commands are handed off before this parser is built, as they take their own options.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    if (isLibraryCommand(argc, argv)) return runLibrary(argc, argv, out, err);
    CLI::App app{
        "Sets the languages, purposes and number of the streams of a DVD-Video folder's title "
        "set, in place.\n"
        "The folder is scanned as the desktop program scans it; the edits then apply in the "
        "order of the options below, and --write writes them.",
        "trovik-cli"};
    Options options;
    // The K=VALUE options are collected as strings and converted after parsing, giving each its
    // own range and message.
    std::vector<std::string> languages, audioPurposes, subtitles, subtitlePurposes;
    app.add_option("FOLDER", options.folder,
                   "the DVD-Video folder (the files of VIDEO_TS, or the disc's folder above it), "
                   "or a DVD image file (.iso, UDF with ISO 9660), edited in place")
        ->required();
    app.add_option("--title-set", options.titleSet,
                   "edit title set N (1 ... 99) in place of the movie the scan chooses")
        ->type_name("N");
    app.add_option("--count", options.count,
                   "set the count field to TEXT, as if typed; lists 1 ... N become available for "
                   "a number N from 1 to 8 (none for 0, on a title set without audio)")
        ->type_name("TEXT");
    app.add_option("--audio-order", options.order.audioOrder,
                   "put the audio streams in a new order: their numbers as scanned, each of "
                   "1 ... N once (N the count), e.g. 3,1,2; the disc's commands are remapped to "
                   "keep selecting the same streams")
        ->type_name("LIST");
    app.add_option("--default-audio", options.order.defaultAudio,
                   "make audio stream K (as scanned) number 1, the others keeping their order; "
                   "the title's unconditional start selection follows it")
        ->type_name("K");
    app.add_option("--sub-order", options.order.subtitleOrder,
                   "put the subtitle streams in a new order, as --audio-order")
        ->type_name("LIST");
    app.add_option("--default-sub", options.order.defaultSubtitle,
                   "make subtitle stream K (as scanned) number 1, as --default-audio; none: "
                   "start the title with no subtitle shown, keeping the disc's start selection "
                   "of the stream, where its commands allow that exactly")
        ->type_name("K|none")
        ->transform(CLI::Transformer({{"none", std::to_string(kDefaultSubNone)}}));
    app.add_option("--lang", languages,
                   "set the language of audio stream K (1 ... 8) to CODE, a two-letter ISO 639-1 "
                   "code (ru, en, de, ...), or none to leave the stored code as it is; may be "
                   "repeated")
        ->type_name("K=CODE|none");
    app.add_option("--audio-purpose", audioPurposes,
                   "set the purpose of audio stream K: "
                   "unspecified|normal|impaired|comments|comments2")
        ->type_name("K=PURPOSE");
    app.add_option("--sub-count", options.subtitleCount,
                   "the real number of subtitle streams, 0 ... 32")
        ->type_name("N");
    app.add_option("--sub", subtitles,
                   "set the language of subtitle stream K (1 ... 32) to CODE, or none")
        ->type_name("K=CODE|none");
    app.add_option("--sub-purpose", subtitlePurposes,
                   "set the purpose of subtitle stream K: unspecified|normal|large|children|"
                   "captions|large-captions|children-captions|forced|comments|large-comments|"
                   "children-comments")
        ->type_name("K=PURPOSE");
    CLI::Option* write = app.add_flag(
        "--write", options.write,
        "write the streams into the title set's .ifo and .bup and into video_ts.ifo and "
        "video_ts.bup");
    app.add_flag("--undo", options.undo,
                 "undo the last write on this disc (the files as they were before it)")
        ->excludes(write);
    app.add_flag("--restore-from-backup", options.restore,
                 "copy the backup (.bup) of each damaged information file over it, when the "
                 "backup is sound, before any edit; a write of its own, undone by --undo")
        ->excludes("--undo");
    app.add_flag("--probe", options.probe,
                 "read the title set's VOBs (nothing is written) and report the streams they "
                 "hold: packets, coding, channels, sample rate, pictures, and the counts found");
    app.add_flag("--json", options.json, "print the state as one JSON object");
    std::vector<std::string> audioSamples, subtitleSamples;
    app.add_option("--audio-sample", audioSamples,
                   "write 10 seconds of audio stream K, decoded, to FILE as a 16-bit PCM WAV at "
                   "48 kHz in stereo; may be repeated")
        ->type_name("K=FILE.wav");
    app.add_option("--subtitle-sample", subtitleSamples,
                   "write the first picture of subtitle stream K to FILE as an RGBA PNG of the "
                   "frame's size, transparent around the picture; may be repeated")
        ->type_name("K=FILE.png");
    app.add_option("--sample-start", options.sampleStart,
                   "where the samples start in the title set's longest title, in seconds "
                   "(default 0)")
        ->type_name("SECONDS");
    // --version ends the run through CallForVersion, printed on out with status 0.
    app.set_version_flag("--version", kVersion);
    app.footer(
        "Exit status: 0 done, 1 a scan, write, undo or sample failed or was refused (message on "
        "stderr), 2 usage error (also a stream option naming a stream that the counts leave "
        "unavailable, found after the scan; nothing is written).\n"
        "A whole library of discs under rules: trovik-cli --library ROOT --help.");

    try {
        // Parsing and every check run inside one callback, so CLI11 errors, usage errors, help and
        // version all end the run in one place; a returned status means the run ends here.
        const std::optional<int> status = runEndedByCommandLine(
            [&] {
                app.parse(argc, argv);
                for (const std::string& text : languages) {
                    // Audio options address up to 8 streams and subtitle options up to 32.
                    options.languages.push_back(parseCode("--lang", text, 8));
                }
                for (const std::string& text : subtitles) {
                    options.subtitles.push_back(parseCode("--sub", text, 32));
                }
                for (const std::string& text : audioPurposes) {
                    options.audioPurposes.push_back(
                        parsePurpose("--audio-purpose", text, 8, catalog::audioPurposes()));
                }
                for (const std::string& text : subtitlePurposes) {
                    options.subtitlePurposes.push_back(
                        parsePurpose("--sub-purpose", text, 32, catalog::subtitlePurposes()));
                }
                for (const std::string& text : audioSamples) {
                    options.samples.push_back(
                        parseSample("--audio-sample", text, SampleRequest::kAudio));
                }
                for (const std::string& text : subtitleSamples) {
                    options.samples.push_back(
                        parseSample("--subtitle-sample", text, SampleRequest::kSubtitle));
                }
                // Written as a negated >= so that NaN is refused along with negative times.
                if (!(options.sampleStart >= 0)) {
                    throw UsageError("--sample-start: SECONDS must be a time from 0 on");
                }
                // The ranges match the help texts: title sets 1 ... 99, subtitle streams 0 ... 32.
                if (options.titleSet && (*options.titleSet < 1 || *options.titleSet > 99)) {
                    throw UsageError("--title-set: N must be a title set number from 1 to 99");
                }
                if (options.subtitleCount &&
                    (*options.subtitleCount < 0 || *options.subtitleCount > 32)) {
                    throw UsageError("--sub-count: N must be a number from 0 to 32");
                }
            },
            app, kUsage, out, err);
        if (status) return *status;
    } catch (const std::runtime_error& e) {
        err << e.what() << '\n';
        return kExitFailed;
    }
    // Made absolute after parsing and before the scan, against the current directory.
    options.folder = std::filesystem::absolute(options.folder).string();

    // The editor's messages go to err, one per line.
    editing::Editor editor([&](const std::string& message) { err << message << '\n'; });
    Outcome outcome;
    try {
        outcome = runEdits(editor, options, err);
    } catch (const UsageError& e) {
        // Usage errors found during runEdits, such as a stream the counts leave out, print the
        // usage and skip the report.
        err << kUsage << '\n' << e.what() << '\n';
        return kExitUsage;
    }
    // Both report forms read the state and the outcome, including any error recorded above.
    if (options.json) {
        printJson(out, editor.state(), outcome);
    } else {
        printPlain(out, editor.state(), outcome);
    }
    // Flushing first lets the check below catch a failed write to stdout before the status is
    // chosen.
    out.flush();
    if (!out) {
        err << "trovik-cli: "
            << (outcome.written || outcome.undone ? kReportLostAfterWrite : kReportLost) << '\n';
        return kExitFailed;
    }
    // The report is already out; a failure adds its message and exits 1.
    if (outcome.error) {
        err << "trovik-cli: ";
        if (outcome.errorFile) {
            // Only the file's name after the last '/' is printed; with no '/', npos + 1 wraps to 0
            // and the whole path is kept, e.g. "/d/VIDEO_TS/VTS_01_0.IFO" prints "VTS_01_0.IFO".
            err << outcome.errorFile->substr(outcome.errorFile->find_last_of('/') + 1) << ": ";
        }
        err << *outcome.error << '\n';
        if (outcome.hint) err << "trovik-cli: " << *outcome.hint << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
