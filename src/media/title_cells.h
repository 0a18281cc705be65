#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "media/stream_coding.h"

namespace media {

// A picture's size in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
};

// A listed stream: its number on the disc (1 …), by which the title's tables know it, and the
// number it is shown by, which messages name; they differ in a new order not yet written.
struct ListedStream {
    int onDisc = 0;
    int shown = 0;
};

// Receives the log's lines: what was skipped or cut short on the way.
using LogLine = std::function<void(const std::string&)>;

// The longest title of a title set, read through libdvdread from a folder or an image alike:
// its program chain's streams, palette and cells, and the packs of its cells in playback
// order from a given time. Opens the disc for reading only. One reader per thread.
class TitleCells {
  public:
    // Throws ifo::Error when the disc, the title set or its chains cannot be read.
    TitleCells(const std::string& discPath, int titleSet);
    ~TitleCells();
    TitleCells(const TitleCells&) = delete;
    TitleCells& operator=(const TitleCells&) = delete;

    int audioStreams() const;
    int subtitleStreams() const;
    // The number of listed stream k (1 …) in the VOB, as the chain's stream control maps it;
    // none when the chain does not play it.
    std::optional<int> audioVobStream(int k) const;
    // A subtitle's stream is the one a player shows: on 16:9 video the wide one.
    std::optional<int> subtitleVobStream(int k) const;
    // Stream k's coding as its attributes say; none for a coding DVD-Video does not assign.
    std::optional<StreamCoding> audioCoding(int k) const;
    // The chain's 16 subpicture colours, 0xRRGGBB, from its Y Cr Cb lookup table.
    const std::array<std::uint32_t, 16>& palette() const { return palette_; }
    // The video's frame size from the title set's video attributes.
    FrameSize frameSize() const;
    // Whether the video is shown at 16:9 (else 4:3), as the attributes say.
    bool wide() const;
    // The chain's playback time.
    double seconds() const;

    // Where reading for `startSeconds` begins: the VOBU nearest it (the last one that starts
    // at or before it, found by the VOBU address map and each VOBU's elapsed cell time).
    struct Start {
        int cell = 0;  // 0-based, in playback order
        std::uint32_t sector = 0;
        double seconds = 0;  // the VOBU's time in the title
    };
    Start locate(double startSeconds) const;

    // Calls `visit(pack)` for every 2048-byte pack of the chain's cells, in order, from
    // `start` on, until it returns false or the cells end. A read that fails ends the cells
    // early, with a line in `log`.
    void readPacks(const Start& start, const std::function<bool(const std::uint8_t*)>& visit,
                   const LogLine& log) const;

  private:
    struct Reader;
    struct Vobu {
        std::uint32_t sector;
        double offset;  // into its cell, in seconds
    };
    // The VOBU to start reading in cell `cell` (0-based) for `offset` seconds into it.
    Vobu vobuAt(int cell, double offset) const;

    std::unique_ptr<Reader> reader_;
    int titleSet_ = 0;
    int chain_ = 0;  // 0-based index in the title set's chain table
    std::array<std::uint32_t, 16> palette_{};
};

// Y Cr Cb as the lookup table stores it (0x00YYRRBB, Cr before Cb) to 0xRRGGBB.
std::uint32_t rgbFromYCrCb(std::uint32_t entry);

}  // namespace media
