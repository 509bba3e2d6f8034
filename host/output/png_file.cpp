#include "host/output/png_file.h"

#include <png.h>

#include <cstring>

namespace {

std::vector<unsigned char> toRgb(const Image& image)
{
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    std::vector<unsigned char> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
        std::memcpy(&rgb[i * 3], &image.rgba[i * 4], 3);
    }
    return rgb;
}

png_image header(const Image& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    return png;
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string* error)
{
    png_image png = header(image);
    const std::vector<unsigned char> rgb = toRgb(image);
    if (png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        *error = "cannot write " + path + ": " + png.message;
        return false;
    }
    return true;
}

bool encodePng(const Image& image, std::vector<unsigned char>* bytes, std::string* error)
{
    png_image png = header(image);
    const std::vector<unsigned char> rgb = toRgb(image);
    png_alloc_size_t size = 0;
    // First call measures, second writes.
    if (png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr) == 0) {
        *error = std::string("cannot encode PNG: ") + png.message;
        return false;
    }
    bytes->resize(size);
    if (png_image_write_to_memory(&png, bytes->data(), &size, 0, rgb.data(), 0, nullptr) == 0) {
        *error = std::string("cannot encode PNG: ") + png.message;
        return false;
    }
    bytes->resize(size);
    return true;
}

bool readPng(const std::string& path, Image* image, std::string* error)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    *image = Image(static_cast<int>(png.width), static_cast<int>(png.height));
    if (png_image_finish_read(&png, nullptr, image->rgba.data(), 0, nullptr) == 0) {
        *error = "cannot read " + path + ": " + png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}
