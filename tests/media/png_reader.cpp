/*
 * Reads a PNG through libpng's simplified API: the header read sets size and format, RGBA is then
 * requested, and the finishing read converts the pixels into a buffer sized for it.
 */
#include "png_reader.h"

#include <png.h>

namespace media_test {

std::optional<media::RgbaPicture> readPng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
    // Set after the header read so PNG_IMAGE_SIZE gives width × height × 4 bytes.
    image.format = PNG_FORMAT_RGBA;
    media::RgbaPicture picture{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

}  // namespace media_test
