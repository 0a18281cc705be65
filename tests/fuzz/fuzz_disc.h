#pragma once

// Turns fuzzer input into a folder of information files, and fixture discs into fuzzer input.
//
// Input layout: one flags byte (bits 0-4: the number of title sets, at most 20; bit 5:
// upper-case names; bit 6: backups carry bytes of their own), then the files in the order
// video_ts.ifo, [video_ts.bup], vts_01_0.ifo, [vts_01_0.bup], … Each file is its length, a
// run count and that many runs (offset, length, value) laid over the fixture builder's
// background (lengths are cut to 14 bits), all numbers little-endian (16-bit, runs: 16, 8, 8 bits);
// so small inputs make files of a real disc's size. The input after the last file is left to the
// harness.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/disc_builder.h"
#include "editing/editor.h"

namespace fuzzing {

using Files = std::map<std::string, fixtures::Bytes>;

struct DecodedDisc {
    Files files;
    const std::uint8_t* rest = nullptr;
    std::size_t restSize = 0;
};

DecodedDisc decode(const std::uint8_t* data, std::size_t size);

// Scans `folder` (or an image) as the folder button would; the failures a scan reports are outcomes
// here, anything else escapes as a finding.
void scan(editing::Editor& editor, const std::string& folder);
fixtures::Bytes encode(const fixtures::Disc& disc, const fixtures::Bytes& rest);

// A folder of its own under /dev/shm (or the temporary folder), refilled for every input; only
// the files that differ from what it last held are written again.
class Workspace {
  public:
    Workspace();
    const std::string& path() const { return path_; }
    void fill(const Files& files);
    Files read() const;
    // Whether the folder holds exactly `files`.
    bool holds(const Files& files);

  private:
    std::string path_;
    Files held_;
};

}  // namespace fuzzing
