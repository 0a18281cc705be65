// How long the scan of a 20-title-set folder and a write take, files on the local disk.

#include <benchmark/benchmark.h>

#include "support/disc_builder.h"
#include "editing/editor.h"
#include "editing/write.h"
#include "ifo/layout.h"
#include "support/temp_folder.h"

namespace {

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

void scanTwentyTitleSets(benchmark::State& state) {
    fixtures::TempFolder folder;
    fixtures::writeDisc(twentyTitleSets(), folder.path());
    editing::Editor editor([](const std::string&) {});
    for (auto _ : state) {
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
    for (auto _ : state) editor.write();
}
BENCHMARK(writeTwoOfThreeStreams)->Unit(benchmark::kMicrosecond);

// The write's own steps on files opened and locked once: its patches planned, then either
// written and flushed bare or applied through the journal (journal written and flushed, the
// folder flushed, patches, files flushed, journal removed). The same bytes every time.
class WriteSteps : public benchmark::Fixture {
  public:
    void SetUp(benchmark::State&) override {
        fixtures::writeDisc(twentyTitleSets(), folder_.path());
        editor_.scan([&] { return std::optional<std::string>(folder_.path()); });
        editor_.state().setCountText("2");
        editor_.state().selectCode(2, "ru");
        const editing::ScannedDisc& disc = *editor_.state().disc();
        const editing::ScannedTitleSet& set = *disc.titleSet(editor_.state().titleSet());
        source_ = ifo::DiscSource::folder(folder_.path());
        lock_.emplace(txn::DiscLock::take(source_));
        session_.emplace(txn::WriteSession::open(
            source_,
            {set.ifo.name, ifo::backupName(ifo::titleSetIfoName(set.number)), disc.vmg.name,
             ifo::kVmgBup},
            *lock_));
    }
    void TearDown(benchmark::State&) override {
        session_.reset();
        lock_.reset();
    }

  protected:
    std::vector<txn::Patch> plan() {
        editing::WriteInput input;
        for (std::size_t f = 0; f < editing::kWriteFiles; ++f) {
            input.contents[f] = &session_->contents(f);
            input.paths[f] = session_->file(f).path();
        }
        return editing::planWrite(editor_.state(), input);
    }

    fixtures::TempFolder folder_;
    editing::Editor editor_{[](const std::string&) {}};
    ifo::DiscSource source_;
    std::optional<txn::DiscLock> lock_;
    std::optional<txn::WriteSession> session_;
};

BENCHMARK_DEFINE_F(WriteSteps, bareWrite)(benchmark::State& state) {
    for (auto _ : state) {
        for (const txn::Patch& patch : plan()) {
            session_->file(patch.file)
                .write(patch.position, patch.bytes.data(), patch.bytes.size());
        }
        for (std::size_t f = 0; f < session_->count(); ++f) session_->file(f).flush();
    }
}
BENCHMARK_REGISTER_F(WriteSteps, bareWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

BENCHMARK_DEFINE_F(WriteSteps, journaledWrite)(benchmark::State& state) {
    for (auto _ : state) session_->apply(plan(), source_.journalPath());
}
BENCHMARK_REGISTER_F(WriteSteps, journaledWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
