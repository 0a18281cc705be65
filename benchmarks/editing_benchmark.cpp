// How long the scan of a 20-title-set folder and a write take, files on the local disk.

#include <benchmark/benchmark.h>

#include "disc_builder.h"
#include "editing/editor.h"
#include "temp_folder.h"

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

}  // namespace

BENCHMARK_MAIN();
