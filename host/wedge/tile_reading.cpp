/*
 * Decodes a PNG file into an RGBA image with libpng's simplified interface, reading the header
 * first so that the size can be checked before pixels are allocated.
 */
#include "host/wedge/tile_reading.h"

#include <png.h>

#include <cstring>

namespace {

// A tile larger than the sheet could hold is refused before it is decoded.
constexpr long long kMaxTilePixels = 64LL << 20;

}  // namespace

bool readTile(const std::string& path, Image* image, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = "cannot read the tile " + path + ": " + png.message;
        return false;
    }
    // Widened before multiplying, so the product cannot wrap. 8192 x 8192 is exactly the limit and
    // passes.
    if (static_cast<long long>(png.width) * png.height > kMaxTilePixels) {
        png_image_free(&png);
        *error = "the tile " + path + " is too large for a wedge sheet";
        return false;
    }
    // Has libpng convert any PNG to four bytes a pixel, as the buffer expects.
    png.format = PNG_FORMAT_RGBA;
    *image = Image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) == 0) {
        *error = "cannot read the tile " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
