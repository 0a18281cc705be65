// Writes a seed corpus for the fuzzers into the folder given as the first argument: discs laid
// out by the fixture builder, each followed by edits for the write harness. With two more, the
// image harness's seeds into the second folder and its base image, the sample disc made into
// an image by genisoimage (UDF and ISO 9660), at the third path.

#include <filesystem>
#include <fstream>

#include "fuzz_disc.h"
#include "support/run_command.h"
#include "support/sample_disc.h"
#include "support/temp_folder.h"

namespace {

fixtures::TitleSet playing(std::uint8_t hours, std::uint8_t minutes,
                           std::vector<fixtures::Stream> streams) {
    fixtures::TitleSet ts;
    ts.hours = hours;
    ts.minutes = minutes;
    ts.streams = std::move(streams);
    return ts;
}

void writeSeed(const std::string& path, const fixtures::Bytes& seed) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(seed.data()),
              static_cast<std::streamsize>(seed.size()));
}

// The base image, and seeds that keep it whole, cut it inside its last file, and cut it to a
// length of no whole sectors.
int writeImageSeeds(const std::string& folder, const std::string& baseImage) {
    const fixtures::TempFolder work;
    std::filesystem::create_directories(work.file("disc/VIDEO_TS"));
    fixtures::writeDisc(fixtures::sampleDisc(), work.file("disc/VIDEO_TS"));
    const fixtures::CommandResult made = fixtures::runCommand(
        "genisoimage -quiet -udf -no-pad -o " + baseImage + " " + work.file("disc"));
    if (made.status != 0) return 1;
    const std::size_t units = std::filesystem::file_size(baseImage) / 512;
    std::filesystem::create_directories(folder);
    int count = 0;
    for (const std::size_t length : {std::size_t{0}, units - 40, units - 3}) {
        writeSeed(folder + "/image-seed-" + std::to_string(++count),
                  {static_cast<std::uint8_t>(length), static_cast<std::uint8_t>(length >> 8)});
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) return 2;
    if (argc == 4 && writeImageSeeds(argv[2], argv[3]) != 0) return 1;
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
            writeSeed(std::string(argv[1]) + "/seed-" + std::to_string(++count),
                      fuzzing::encode(disc, rest));
        }
    }
    return 0;
}
