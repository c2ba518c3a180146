#include "platform/codec/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "platform/shared/output_file.h"

namespace {

// libpng hands back the pointer given to png_set_write_fn, here the output vector.
void AppendToVector(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Needed although there is nothing to flush: given a null flush function, libpng would use its
// default, which treats the io pointer as a FILE.
void NoFlush(png_structp) {}

// How hard the encoder tries: files get libpng's defaults (every row filter
// tried, zlib's default level); a thumbnail taken in the middle of a game is
// encoded quickly, a little larger.
enum class Effort { Default, Quick };

// libpng reports errors by longjmp; everything with a destructor lives
// outside the function that calls setjmp.
bool EncodeRows(std::vector<uint8_t>& out, int width, int height, int colorType, png_bytepp rows,
                Effort effort) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToVector, NoFlush);
    if (effort == Effort::Quick) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
        png_set_compression_level(png, 1);
    }
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Rows top-down, `channels` bytes a pixel, no padding.
bool EncodePixels(std::vector<uint8_t>& out, int width, int height, const uint8_t* pixels,
                  int channels, int colorType, Effort effort = Effort::Default) {
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] =
            const_cast<png_bytep>(pixels + size_t(y) * size_t(width) * size_t(channels));
    return EncodeRows(out, width, height, colorType, rows.data(), effort);
}

bool WritePixels(const std::string& path, int width, int height, const uint8_t* pixels,
                 int channels, int colorType) {
    if (width <= 0 || height <= 0 || pixels == nullptr) return false;
    std::vector<uint8_t> png;
    if (!EncodePixels(png, width, height, pixels, channels, colorType)) return false;
    // A picture is written whole or not at all, and a link, device or pipe
    // named as the file (/dev/stdout) is never replaced: platform/shared/output_file.h.
    std::string error;
    return WriteOutputFile(path, png, error);
}

}  // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgb) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || rgb == nullptr) return out;
    if (!EncodePixels(out, width, height, rgb, 3, PNG_COLOR_TYPE_RGB, Effort::Quick)) out.clear();
    return out;
}

std::vector<uint8_t> EncodePngWithAlpha(int width, int height, const uint8_t* rgba) {
    std::vector<uint8_t> out;
    if (width <= 0 || height <= 0 || rgba == nullptr) return out;
    if (!EncodePixels(out, width, height, rgba, 4, PNG_COLOR_TYPE_RGB_ALPHA)) out.clear();
    return out;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgb) {
    return WritePixels(path, width, height, rgb, 3, PNG_COLOR_TYPE_RGB);
}

bool WritePngWithAlpha(const std::string& path, int width, int height, const uint8_t* rgba) {
    return WritePixels(path, width, height, rgba, 4, PNG_COLOR_TYPE_RGB_ALPHA);
}
