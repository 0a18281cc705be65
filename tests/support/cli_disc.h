#pragma once

// A one-title-set disc in a folder of its own, written anew before each run of trovik-cli,
// and its four files as the write leaves them.

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ifo/layout.h"
#include "support/disc_builder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace fixtures {

// The edit the fault tests write, and the calls they trace, kill and fail: every file call a
// write, an undo or a recovery makes.
inline const std::string kEdit = " --count 2 --lang 1=de --lang 2=es --write";
// Another edit of the same fields, so that either write over the other leaves its own edit.
inline const std::string kOtherEdit = " --count 2 --lang 1=fr --lang 2=it --write";
inline const std::string kFileCalls =
    "openat,newfstatat,fstat,read,pread64,getdents64,write,pwrite64,fsync,fdatasync,renameat,"
    "unlinkat,mkdirat,close";

// The four files a write on the disc changes, in the write's order.
using DiscState = std::array<Bytes, 4>;

// The disc: one title set of an hour, three audio streams (de, en, unlabelled), three chains,
// in upper-case names.
inline Disc cliDisc() {
    TitleSet ts;
    ts.hours = 0x01;
    ts.streams = {{"de"}, {"en"}, {""}};
    ts.programChains = 3;
    Disc disc;
    disc.titleSets = {ts};
    disc.upperCase = true;
    return disc;
}

class CliDisc {
  public:
    CliDisc() : disc_(cliDisc()) { reset(); }

    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    std::string journal() const { return folder_.file(txn::kJournalName); }
    bool hasJournal() const { return std::filesystem::exists(journal()); }

    // The disc as built, in files of their own, with nothing else in the folder.
    void reset() const {
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directory(folder_.path());
        writeDisc(disc_, folder_.path());
    }

    DiscState state() const {
        DiscState files;
        for (std::size_t f = 0; f < files.size(); ++f) files[f] = readFile(file(kNames[f]));
        return files;
    }

    static constexpr std::array<const char*, 4> kNames = {"VTS_01_0.IFO", "VTS_01_0.BUP",
                                                          "VIDEO_TS.IFO", "VIDEO_TS.BUP"};

  private:
    TempFolder folder_;
    Disc disc_;
};

// trovik-cli on a CliDisc, keeping its undo records in a state folder of its own, so that
// records of other tests never take part; and a folder for the runs' traces.
class CliDiscRuns {
  public:
    std::string env() const { return "XDG_STATE_HOME=" + state.path() + " "; }
    // trovik-cli --json on the disc, `args` after it.
    CommandResult cli(const std::string& args) const {
        return runCommand(env() + TROVIK_CLI + " --json " + disc.path() + args);
    }
    // The same run under `strace -f -qq` with `options` (output, trace and inject expressions).
    CommandResult traced(const std::string& options, const std::string& args) const {
        return runCommand(env() + "strace -f -qq " + options + " " + TROVIK_CLI + " --json " +
                          disc.path() + args);
    }

    CliDisc disc;
    TempFolder state, traces;
};

inline CommandResult runCli(const std::string& args) {
    return runCommand(std::string(TROVIK_CLI) + " " + args);
}

// The calls a run under `strace -f -o FILE` made, in order, each without its process id
// (which strace pads to a width of its own).
inline std::vector<std::string> tracedCalls(const std::string& file) {
    const Bytes bytes = readFile(file);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
        calls.push_back(line.substr(line.find_first_not_of(' ', line.find(' '))));
    }
    return calls;
}

// How the files of a disc read: as one of two states, or neither.
inline std::string describe(const DiscState& now, const DiscState& before, const DiscState& after) {
    if (now == before) return "before";
    if (now == after) return "after";
    return "a mix";
}

}  // namespace fixtures
