#pragma once

#include <cstdint>
#include <vector>

namespace media {

// An 8-bit RGBA picture, rows top to bottom without padding.
struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4: R, G, B, A

    std::uint8_t* at(int x, int y) { return pixels.data() + (std::size_t(y) * width + x) * 4; }
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (std::size_t(y) * width + x) * 4;
    }
};

// A subpicture as its display control places it on the frame.
struct PlacedPicture {
    int x = 0;
    int y = 0;
    RgbaPicture picture;
};

// `picture` drawn at its place over a `width` × `height` canvas that is transparent, or over
// `ground` when it is given (of that size).
RgbaPicture compose(const PlacedPicture& picture, int width, int height,
                    const RgbaPicture* ground = nullptr);

}  // namespace media
