// How long the scan of a 20-title-set folder and a write take, files on the local disk.

#include <benchmark/benchmark.h>

#include "editing/disc_files.h"
#include "editing/disc_place.h"
#include "editing/editor.h"
#include "editing/write.h"
#include "ifo/layout.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"
#include "txn/transaction.h"

namespace {

// Twenty title sets, each with the streams ru, en and de. The minutes byte holds n's two decimal
// digits in its two nibbles: n = 12 gives (1 << 4) | 2 = 0x12. Title set 12 (index 11) also gets
// hours 0x02.
fixtures::Disc twentyTitleSets() {
    fixtures::Disc disc;
    for (int n = 1; n <= 20; ++n) {
        fixtures::TitleSet ts;
        ts.minutes = static_cast<std::uint8_t>((n / 10) << 4 | n % 10);
        ts.streams = {{"ru"}, {"en"}, {"de"}};
        disc.titleSets.push_back(ts);
    }
    disc.titleSets[11].hours = 0x02;
    disc.upperCase = true;
    return disc;
}

// The folder is written once before the loop, so each iteration times only a scan of the same
// files. DoNotOptimize keeps the scan's result from being dropped.
void scanTwentyTitleSets(benchmark::State& state) {
    fixtures::TempFolder folder;
    fixtures::writeDisc(twentyTitleSets(), folder.path());
    // The callback ignores the text it is given.
    editing::Editor editor([](const std::string&) {});
    for (auto _ : state) {
        // Every scan is handed the same temporary folder.
        editor.scan([&] { return std::optional<std::string>(folder.path()); });
        benchmark::DoNotOptimize(editor.state().movieIfoFile());
    }
}
BENCHMARK(scanTwentyTitleSets)->Unit(benchmark::kMicrosecond);

// The same selections every time, so every write stores the same bytes: two streams kept of
// three, flushed to disk.
void writeTwoOfThreeStreams(benchmark::State& state) {
    fixtures::TempFolder folder;
    fixtures::writeDisc(twentyTitleSets(), folder.path());
    editing::Editor editor([](const std::string&) {});
    editor.scan([&] { return std::optional<std::string>(folder.path()); });
    editor.state().setCountText("2");
    editor.state().selectCode(2, "ru");
    // Only editor.write() is timed. The scan and the selections before the loop run once.
    for (auto _ : state) editor.write();
}
BENCHMARK(writeTwoOfThreeStreams)->Unit(benchmark::kMicrosecond);

// The write's own steps on the disc opened and locked once: its changes planned once, then
// written and flushed, and written back and flushed, either bare or through the journal
// (journal written and flushed, the folder flushed, changes, files flushed, journal removed,
// the folder flushed). The same bytes every time.
class WriteSteps : public benchmark::Fixture {
  public:
    // Everything the two loops need is prepared here, so they time only the writes. The disc is
    // scanned and selected as in writeTwoOfThreeStreams, a session is opened on its place, and
    // four members are read: the set's IFO, its backup, the VMG and the VMG backup.
    void SetUp(benchmark::State&) override {
        fixtures::writeDisc(twentyTitleSets(), folder_.path());
        editor_.scan([&] { return std::optional<std::string>(folder_.path()); });
        editor_.state().setCountText("2");
        editor_.state().selectCode(2, "ru");
        const editing::ScannedDisc& disc = *editor_.state().disc();
        const editing::ScannedTitleSet& set = *disc.titleSet(editor_.state().titleSet());
        const ifo::DiscSource source = editing::openDisc(txn::posixStorage(), folder_.path());
        session_.emplace(
            txn::Session::open(txn::posixStorage(), editing::placeOf(source), nullptr));
        editing::WriteInput input;
        // This order fixes each member's index in members_, contents_ and files_, and a change's
        // member field indexes all three. The first kWriteFiles of them feed WriteInput.
        for (const std::string& name : {set.ifo.name, ifo::backupName(set.ifo.name), disc.vmg.name,
                                        std::string(ifo::kVmgBup)}) {
            members_.push_back(editing::memberOf(source, name));
            contents_.push_back(session_->read(members_.back()));
        }
        for (std::size_t f = 0; f < editing::kWriteFiles; ++f) {
            // input keeps pointers into contents_, so contents_ must not grow after this loop.
            input.contents[f] = &contents_[f];
            input.paths[f] = members_[f].name;
        }
        // The lambda hands changesOf count bytes of member m from offset at, copied out of the
        // contents read above.
        forth_ = txn::changesOf(editing::planWrite(editor_.state(), input),
                                [&](std::size_t m, std::uint64_t at, std::size_t count) {
                                    const auto from = contents_[m].begin() + static_cast<long>(at);
                                    return ifo::Bytes(from, from + static_cast<long>(count));
                                });
        // back_ holds each change reversed, so writing back_ after forth_ returns the files to the
        // bytes they started with.
        for (const txn::Change& change : forth_)
            back_.push_back({change.member, change.position, change.after, change.before});
        // Each member's container is opened once, in member order, so bare() can pick its file by
        // change.member.
        for (const txn::Member& member : members_)
            files_.push_back(folder()->open(member.container));
    }
    void TearDown(benchmark::State&) override {
        // The open files are released before the session.
        files_.clear();
        session_.reset();
    }

  protected:
    // Each call asks posixStorage for a new Folder on the temporary path.
    std::unique_ptr<txn::Folder> folder() { return txn::posixStorage().folder(folder_.path()); }

    // This writes each change's after bytes at its position in its member's file, then flushes
    // every file. No journal is used, which makes it the baseline for journaledWrite.
    void bare(const std::vector<txn::Change>& changes) {
        for (const txn::Change& change : changes) {
            files_[change.member]->write(change.position, change.after.data(), change.after.size());
        }
        for (const auto& file : files_) file->flush();
    }

    fixtures::TempFolder folder_;
    editing::Editor editor_{[](const std::string&) {}};
    std::optional<txn::Session> session_;
    std::vector<txn::Member> members_;
    std::vector<ifo::Bytes> contents_;
    std::vector<txn::Change> forth_, back_;
    std::vector<std::unique_ptr<txn::StoredFile>> files_;
};

BENCHMARK_DEFINE_F(WriteSteps, bareWrite)(benchmark::State& state) {
    // Forth and then back, so every iteration starts from and writes the same bytes.
    for (auto _ : state) {
        bare(forth_);
        bare(back_);
    }
}
// UseRealTime reports wall-clock time, which includes the flushes' waits on the disk.
BENCHMARK_REGISTER_F(WriteSteps, bareWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_DEFINE_F(WriteSteps, journaledWrite)(benchmark::State& state) {
    for (auto _ : state) {
        // Each commit journals and applies one set of changes. The second commit undoes the first.
        session_->commit(members_, forth_, nullptr, folder_.path());
        session_->commit(members_, back_, nullptr, folder_.path());
    }
}
BENCHMARK_REGISTER_F(WriteSteps, journaledWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
