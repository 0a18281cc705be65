#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalog/languages.h"
#include "catalog/purposes.h"
#include "cli/report.h"
#include "editing/editor.h"
#include "editing/error_text.h"
#include "ifo/error.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    "Usage: trovik-cli [--json] FOLDER [--title-set N] [--count TEXT] [--lang K=CODE|none]...\n"
    "       [--audio-purpose K=PURPOSE]... [--sub-count N] [--sub K=CODE|none]...\n"
    "       [--sub-purpose K=PURPOSE]... [--write | --undo]";

constexpr const char* kVersion = "trovik-cli " TROVIK_VERSION;

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "K=VALUE" with K from 1 to `lists`.
std::pair<int, std::string> splitChoice(const std::string& option, const std::string& text,
                                        int lists) {
    const std::size_t equals = text.find('=');
    int k = 0;
    try {
        std::size_t used = 0;
        k = std::stoi(text.substr(0, equals), &used);
        if (used != equals) k = 0;
    } catch (const std::exception&) {
        k = 0;
    }
    if (equals == std::string::npos || k < 1 || k > lists) {
        throw UsageError(option + " " + text + ": K must be a stream number from 1 to " +
                         std::to_string(lists));
    }
    return {k, text.substr(equals + 1)};
}

struct CodeChoice {
    int list;
    std::string code;  // empty for "none"
};

CodeChoice parseCode(const std::string& option, const std::string& text, int lists) {
    auto [k, code] = splitChoice(option, text, lists);
    if (code == "none") return {k, ""};
    if (!catalog::isLanguageCode(code)) {
        throw UsageError(option + " " + text + ": not a two-letter ISO 639-1 language code");
    }
    return {k, code};
}

struct PurposeChoice {
    int list;
    int purpose;
};

PurposeChoice parsePurpose(const std::string& option, const std::string& text, int lists,
                           const std::vector<catalog::Purpose>& purposes) {
    const auto [k, word] = splitChoice(option, text, lists);
    const catalog::Purpose* purpose = catalog::findPurpose(purposes, word);
    if (!purpose) {
        std::string words;
        for (const catalog::Purpose& p : purposes) words += (words.empty() ? "" : "|") + p.word;
        throw UsageError(option + " " + text + ": the purpose must be one of " + words);
    }
    return {k, purpose->value};
}

struct Options {
    std::string folder;
    std::optional<int> titleSet;
    std::optional<std::string> count;
    std::vector<CodeChoice> languages;
    std::vector<PurposeChoice> audioPurposes;
    std::optional<int> subtitleCount;
    std::vector<CodeChoice> subtitles;
    std::vector<PurposeChoice> subtitlePurposes;
    bool write = false;
    bool undo = false;
    bool json = false;
};

void applyEdits(editing::Editor& editor, const Options& options) {
    editing::EditorState& state = editor.state();
    if (options.titleSet) editor.selectTitleSet(*options.titleSet);
    if (options.count) state.setCountText(*options.count);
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

Outcome runEdits(editing::Editor& editor, const Options& options) {
    Outcome outcome;
    try {
        editor.scan([&] { return std::optional<std::string>(options.folder); });
        applyEdits(editor, options);
        if (options.write) {
            editor.write();
            outcome.written = true;
        }
        if (options.undo) {
            outcome.undone = editor.undo();
        }
    } catch (const ifo::Error& e) {
        outcome.error = editing::errorBoxText(e.what());
        if (!e.file().empty()) outcome.errorFile = e.file();
        if (!e.hint().empty()) outcome.hint = e.hint();
    } catch (const std::exception& e) {
        outcome.error = editing::errorBoxText(e.what());
    }
    return outcome;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{
        "Sets the languages, purposes and number of the streams of a DVD-Video folder's title "
        "set, in place.\n"
        "The folder is scanned as the desktop program scans it; the edits then apply in the "
        "order of the options below, and --write writes them.",
        "trovik-cli"};
    Options options;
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
                   "a number N from 1 to 8")
        ->type_name("TEXT");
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
    app.add_flag("--json", options.json, "print the state as one JSON object");
    app.set_version_flag("--version", kVersion);
    app.footer(
        "Exit status: 0 done, 1 a scan, write or undo failed or was refused (message on stderr), "
        "2 usage error.");

    try {
        app.parse(argc, argv);
        for (const std::string& text : languages) {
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
        if (options.titleSet && (*options.titleSet < 1 || *options.titleSet > 99)) {
            throw UsageError("--title-set: N must be a title set number from 1 to 99");
        }
        if (options.subtitleCount && (*options.subtitleCount < 0 || *options.subtitleCount > 32)) {
            throw UsageError("--sub-count: N must be a number from 0 to 32");
        }
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::CallForVersion&) {
        out << kVersion << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << kUsage << '\n' << e.what() << '\n';
        return kExitUsage;
    } catch (const UsageError& e) {
        err << kUsage << '\n' << e.what() << '\n';
        return kExitUsage;
    } catch (const std::runtime_error& e) {
        err << e.what() << '\n';
        return kExitFailed;
    }
    options.folder = std::filesystem::absolute(options.folder).string();

    editing::Editor editor([&](const std::string& message) { err << message << '\n'; });
    const Outcome outcome = runEdits(editor, options);
    if (options.json) {
        printJson(out, editor.state(), outcome);
    } else {
        printPlain(out, editor.state(), outcome);
    }
    if (outcome.error) {
        err << "trovik-cli: ";
        if (outcome.errorFile) {
            err << outcome.errorFile->substr(outcome.errorFile->find_last_of('/') + 1) << ": ";
        }
        err << *outcome.error << '\n';
        if (outcome.hint) err << "trovik-cli: " << *outcome.hint << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
