#pragma once

// A one-title-set disc in a folder of its own, written anew before each run of trovik-cli,
// and its four files as the write leaves them.

#include <array>
#include <filesystem>
#include <string>

#include "ifo/layout.h"
#include "support/disc_builder.h"
#include "support/run_command.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace fixtures {

// The edit the fault tests write, and the calls they trace, kill and fail: every file call a
// write, an undo or a recovery makes.
inline const std::string kEdit = " --count 2 --lang 1=de --lang 2=es --write";
inline const std::string kFileCalls =
    "openat,newfstatat,fstat,read,pread64,getdents64,write,pwrite64,fsync,fdatasync,renameat,"
    "unlinkat,mkdirat,close";

// The four files a write on the disc changes, in the write's order.
using DiscState = std::array<Bytes, 4>;

class CliDisc {
  public:
    CliDisc() {
        TitleSet ts;
        ts.hours = 0x01;
        ts.streams = {{"de"}, {"en"}, {""}};
        ts.programChains = 3;
        disc_.titleSets = {ts};
        disc_.upperCase = true;
        reset();
    }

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

inline CommandResult runCli(const std::string& args) {
    return runCommand(std::string(TROVIK_CLI) + " " + args);
}

// How the files of a disc read: as one of two states, or neither.
inline std::string describe(const DiscState& now, const DiscState& before, const DiscState& after) {
    if (now == before) return "before";
    if (now == after) return "after";
    return "a mix";
}

}  // namespace fixtures
