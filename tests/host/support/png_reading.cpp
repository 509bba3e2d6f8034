/*
 * Reads a PNG through libpng's simplified API in two calls, the first for the size and the second
 * for the pixels.
 */
#include "tests/host/support/png_reading.h"

#include <png.h>

#include <cstring>

bool readPng(const std::string& path, Image* image, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    // Set after the header is read, this makes libpng convert whatever layout the file has to four
    // 8-bit channels.
    png.format = PNG_FORMAT_RGBA;
    *image = Image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) == 0) {
        *error = "cannot read " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
