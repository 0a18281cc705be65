// The VOB probe against reading the same files as `cat` does (read(2) in 128 KiB runs into
// one buffer), warm-cached, interleaved in one run so that the ratio holds on a busy machine.
// The title set: TROVIK_PROBE_LARGE (a folder whose VIDEO_TS holds title set 1, as
// scripts/measure.sh makes it: about 1.5 GB of a film-like VOB), else 256 MiB made here of
// the authored probe disc's packs (mostly audio: the parsing's hardest case).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "editing/disc.h"
#include "ifo/checked_bytes.h"
#include "media/probe.h"
#include "media/read_buffer.h"
#include "support/disc_builder.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

struct LargeSet {
    fixtures::TempFolder made;
    std::string folder;
    std::vector<std::string> vobs;
    fixtures::Bytes ifo;
};

// Set 1 of the probe disc with its VOB repeated to `bytes`.
void makeSet(LargeSet& set, std::uint64_t bytes) {
    const std::string authored = std::string(TROVIK_PROBE_DISCS) + "/probe/VIDEO_TS";
    set.folder = set.made.path();
    fs::create_directories(set.folder + "/VIDEO_TS");
    for (const char* name : {"VIDEO_TS.IFO", "VTS_01_0.IFO"}) {
        fs::copy(authored + "/" + name, set.folder + "/VIDEO_TS/" + name);
    }
    const fixtures::Bytes packs = fixtures::readFile(authored + "/VTS_01_1.VOB");
    std::ofstream out(set.folder + "/VIDEO_TS/VTS_01_1.VOB", std::ios::binary);
    for (std::uint64_t written = 0; written < bytes; written += packs.size()) {
        out.write(reinterpret_cast<const char*>(packs.data()),
                  static_cast<std::streamsize>(packs.size()));
    }
}

LargeSet& largeSet() {
    static LargeSet s;
    static const bool made = [] {
        if (const char* given = std::getenv("TROVIK_PROBE_LARGE")) {
            s.folder = given;
        } else {
            makeSet(s, 256ull << 20);
        }
        for (int part = 1; part <= 9; ++part) {
            const std::string vob = s.folder + "/VIDEO_TS/VTS_01_" + std::to_string(part) + ".VOB";
            if (fs::exists(vob)) s.vobs.push_back(vob);
        }
        s.ifo = fixtures::readFile(s.folder + "/VIDEO_TS/VTS_01_0.IFO");
        return true;
    }();
    static_cast<void>(made);
    return s;
}

void catVobs(benchmark::State& state) {
    LargeSet& set = largeSet();
    // Aligned as the probe's own: a buffer off the page's 32-byte boundaries copies far slower.
    constexpr std::size_t kRun = 128 * 1024;
    const media::ReadBuffer buffer(kRun);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        for (const std::string& vob : set.vobs) {
            const int fd = open(vob.c_str(), O_RDONLY);
            for (ssize_t n; (n = read(fd, buffer.data(), kRun)) > 0;) bytes += n;
            close(fd);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(catVobs)->Unit(benchmark::kMillisecond)->UseRealTime();

void probeVobs(benchmark::State& state) {
    LargeSet& set = largeSet();
    const ifo::CheckedBytes vts(set.ifo, "VTS_01_0.IFO");
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const auto result = media::probeTitleSet(set.folder, 1, vts, {});
        bytes += result->bytesRead;
        benchmark::DoNotOptimize(result->audio.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(probeVobs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
