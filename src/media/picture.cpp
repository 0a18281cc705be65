/*
 * Draws a placed RGBA picture onto a copy of a ground, or onto a transparent canvas, with the
 * source-over rule.
 */
#include "media/picture.h"

namespace media {

RgbaPicture compose(const PlacedPicture& placed, int width, int height, const RgbaPicture* ground) {
    // With a ground, its own size is used, not width and height.
    RgbaPicture canvas =
        ground ? *ground
               : RgbaPicture{width, height,
                             std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    const RgbaPicture& picture = placed.picture;
    for (int y = 0; y < picture.height; ++y) {
        const int cy = placed.y + y;
        // Pixels falling outside the canvas are clipped.
        if (cy < 0 || cy >= canvas.height) continue;
        for (int x = 0; x < picture.width; ++x) {
            const int cx = placed.x + x;
            if (cx < 0 || cx >= canvas.width) continue;
            const std::uint8_t* from = picture.at(x, y);
            std::uint8_t* to = canvas.at(cx, cy);
            // Source over: the picture's own contrast over what is under it.
            const unsigned alpha = from[3];
            // Example: alpha 128 over an opaque pixel gives under 127 and total 255, so each
            // colour is (from*128 + to*127 + 127) / 255.
            const unsigned under = to[3] * (255u - alpha) / 255u;
            const unsigned total = alpha + under;
            for (int c = 0; c < 3; ++c) {
                to[c] = static_cast<std::uint8_t>(
                    total ? (from[c] * alpha + to[c] * under + total / 2) / total : 0);
            }
            to[3] = static_cast<std::uint8_t>(total);
        }
    }
    return canvas;
}

}  // namespace media
