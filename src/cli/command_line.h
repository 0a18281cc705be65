#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <ostream>

#include "cli/cli_app.h"
#include "cli/usage_error.h"

namespace cli {

// Runs `parse`, which reads the command line into `app`'s options and checks them. When the
// command line ends the run there, prints what it asked for (the help, the version) on `out`,
// or the usage and what is wrong on `err`, and gives the exit status; nothing otherwise.
template <typename Parse>
std::optional<int> runEndedByCommandLine(Parse parse, const CLI::App& app, const char* usage,
                                         std::ostream& out, std::ostream& err) {
    try {
        parse();
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << '\n';
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << usage << '\n' << e.what() << '\n';
        return kExitUsage;
    } catch (const UsageError& e) {
        err << usage << '\n' << e.what() << '\n';
        return kExitUsage;
    }
}

}  // namespace cli
