#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace media {

// A title set's title VOBs (vts_NN_1.vob … vts_NN_9.vob) as one run of 2048-byte blocks, read
// through libdvdread from a folder or an image alike. Opened read-only; nothing is written.
class TitleVobs {
  public:
    // `disc` is the folder of the disc's files (or the folder above VIDEO_TS) or the image.
    // Throws ifo::Error when the disc or the title set's VOBs cannot be opened.
    TitleVobs(const std::string& disc, int titleSet);
    ~TitleVobs();
    TitleVobs(const TitleVobs&) = delete;
    TitleVobs& operator=(const TitleVobs&) = delete;

    std::uint64_t blocks() const { return blocks_; }
    // Files that end within a block, whose last bytes no read gives.
    std::uint64_t partialBlocks() const { return partialBlocks_; }
    // Reads `count` blocks from block `first` into `buffer` (count × 2048 bytes); returns the
    // blocks read, fewer only at the end. Throws ifo::Error on a read error.
    std::size_t read(std::uint64_t first, std::size_t count, std::uint8_t* buffer);

  private:
    struct Handles;
    std::unique_ptr<Handles> handles_;
    std::uint64_t blocks_ = 0;
    std::uint64_t partialBlocks_ = 0;
    std::string name_;
};

}  // namespace media
