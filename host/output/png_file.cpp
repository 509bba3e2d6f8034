#include "host/output/png_file.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "host/file/output_file.h"

namespace {

// Writes through the classic libpng interface rather than the simplified one,
// to choose the compression: per-frame pictures are many, and zlib's default
// level costs several times more for a few percent of size.
using ByteSink = void (*)(png_structp, png_bytep, png_size_t);

bool encode(const Image& image, void* target, ByteSink sink, std::string* error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        *error = "out of memory";
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    // libpng reports failures by longjmp; nothing with a destructor is
    // created between here and the end of the writing.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "libpng failed";
        return false;
    }
    png_set_write_fn(png, target, sink, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_set_filler(png, 0, PNG_FILLER_AFTER);  // the input has alpha; the file has not
    for (int y = 0; y < image.height; ++y) {
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(image.pixel(0, y));
    }
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

void appendToVector(png_structp png, png_bytep data, png_size_t length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
}

}  // namespace

bool writePng(const std::string& path, const Image& image, std::string* error)
{
    // Encoded in memory first, so a picture that cannot be encoded makes no file.
    std::vector<unsigned char> bytes;
    if (!encode(image, &bytes, appendToVector, error)) {
        *error = "cannot write " + path + ": " + *error;
        return false;
    }
    std::unique_ptr<OutputFile> file = OutputFile::create(path, error, "cannot write");
    if (!file) {
        return false;
    }
    file->append(bytes.data(), bytes.size());
    if (!file->close(error)) {
        *error += file->removeIncomplete();
        return false;
    }
    return true;
}
