// Writes a seed corpus for the fuzzers into the folder given as the only argument: discs laid
// out by the fixture builder, each followed by edits for the write harness.

#include <filesystem>
#include <fstream>

#include "fuzz_disc.h"
#include "sample_disc.h"

namespace {

fixtures::TitleSet playing(std::uint8_t hours, std::uint8_t minutes,
                           std::vector<fixtures::Stream> streams) {
    fixtures::TitleSet ts;
    ts.hours = hours;
    ts.minutes = minutes;
    ts.streams = std::move(streams);
    return ts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::filesystem::create_directories(argv[1]);
    std::vector<fixtures::Disc> discs = {fixtures::sampleDisc()};

    fixtures::Disc eight;
    eight.titleSets = {
        playing(0x02, 0x10, {{"ru"}, {"en"}, {""}, {"de"}, {"fr", 0x00}, {""}, {"en"}, {"ru"}})};
    discs.push_back(eight);

    fixtures::Disc many;
    for (int n = 0; n < 20; ++n)
        many.titleSets.push_back(playing(0x00, static_cast<std::uint8_t>(n), {{"en"}}));
    many.titleSets[9].hours = 0x01;
    many.attributeSector = 2;
    discs.push_back(many);

    fixtures::Disc chains;
    chains.titleSets = {playing(0x01, 0x30, {{"en"}, {""}})};
    chains.titleSets[0].programChains = 4;
    discs.push_back(chains);

    const std::vector<fixtures::Bytes> edits = {
        {2, 1, 2, 0, 0, 0, 0, 0, 0, 0},
        {9, 2, 2, 2, 2, 2, 2, 2, 2, 0},
        {4, 0, 1, 2, 0, 1, 2, 0, 1, 0x83},
    };
    int count = 0;
    for (const fixtures::Disc& disc : discs) {
        for (const fixtures::Bytes& rest : edits) {
            const fixtures::Bytes seed = fuzzing::encode(disc, rest);
            std::ofstream out(std::string(argv[1]) + "/seed-" + std::to_string(++count),
                              std::ios::binary);
            out.write(reinterpret_cast<const char*>(seed.data()),
                      static_cast<std::streamsize>(seed.size()));
        }
    }
    return 0;
}
