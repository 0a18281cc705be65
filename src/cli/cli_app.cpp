#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/report.h"
#include "editing/editor.h"
#include "editing/languages.h"
#include "editing/message_text.h"

namespace cli {

namespace {

constexpr const char* kUsage =
    "Usage: trovik-cli [--json] FOLDER [--count TEXT] [--lang K=CODE|none]... [--write]";

constexpr const char* kVersion = "trovik-cli " TROVIK_VERSION;

struct LanguageChoice {
    int list;
    std::string code;  // empty for "none"
};

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

LanguageChoice parseLanguage(const std::string& text) {
    if (text.find('=') != 1 || text[0] < '1' || text[0] > '8') {
        throw UsageError("--lang " + text + ": K must be a list number from 1 to 8");
    }
    const std::string code = text.substr(2);
    if (code == "none") return {text[0] - '0', ""};
    if (!editing::isLanguageCode(code)) {
        throw UsageError("--lang " + text + ": not a two-letter ISO 639-1 language code");
    }
    return {text[0] - '0', code};
}

struct Options {
    std::string folder;
    std::optional<std::string> count;
    std::vector<LanguageChoice> languages;
    bool write = false;
    bool json = false;
};

Outcome runEdits(editing::Editor& editor, const Options& options) {
    Outcome outcome;
    try {
        editor.scan([&] { return std::optional<std::string>(options.folder); });
        if (options.count) editor.state().setCountText(*options.count);
        for (const LanguageChoice& choice : options.languages) {
            if (choice.code.empty()) {
                editor.state().selectItem(choice.list, editing::kNotSet);
            } else {
                editor.state().selectCode(choice.list, choice.code);
            }
        }
        if (options.write) {
            editor.write();
            outcome.written = true;
        }
    } catch (const std::exception& e) {
        outcome.error = editing::errorBoxText(e.what());
    }
    return outcome;
}

}  // namespace

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{
        "Sets the languages and the number of the movie's audio streams in a DVD-Video folder, "
        "in place.\n"
        "The folder is scanned as the desktop program scans it; the edits then apply in the "
        "order --count, --lang, --write.",
        "trovik-cli"};
    Options options;
    std::vector<std::string> languages;
    app.add_option("FOLDER", options.folder, "the DVD-Video folder (the files of VIDEO_TS)")
        ->required();
    app.add_option("--count", options.count,
                   "set the count field to TEXT, as if typed; lists 1 ... N become available for "
                   "a number N from 1 to 8")
        ->type_name("TEXT");
    app.add_option("--lang", languages,
                   "set the language of audio stream K (1 ... 8) to CODE, a two-letter ISO 639-1 "
                   "code (ru, en, de, ...), or none to leave the stored code as it is; may be "
                   "repeated")
        ->type_name("K=CODE|none");
    app.add_flag("--write", options.write,
                 "write the languages and the count into the title set's .ifo and .bup and "
                 "into video_ts.ifo and video_ts.bup");
    app.add_flag("--json", options.json, "print the state as one JSON object");
    app.set_version_flag("--version", kVersion);
    app.footer(
        "Exit status: 0 done, 1 a scan or write failed or was refused (message on stderr), "
        "2 usage error.");

    try {
        app.parse(argc, argv);
        for (const std::string& text : languages) options.languages.push_back(parseLanguage(text));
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
        err << *outcome.error << '\n';
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace cli
