/*
 * Reads PNG pictures from a file or from memory into 8-bit RGBA and writes such pictures back.
 * Both readers check the eight signature bytes, then share ReadRows, which has libpng convert each
 * colour type to four bytes per pixel. They decode into a local picture and move it to the caller
 * only on success, so a failed read leaves the caller's picture as it was.
 */
#include "platform/codec/png_rgba.h"

#include "platform/codec/png_writer.h"
#include "platform/shared/utf8_file.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Pictures beyond this are damaged headers, not game art; the engine refuses
// anything larger anyway.
constexpr png_uint_32 kMaxSide = 16384;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// PNG bytes in memory, read through libpng's read callback; a read past the
// end is a libpng error (longjmp), never a read outside the bytes.
struct MemorySource {
    const uint8_t* data;
    size_t size;
    size_t at;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<MemorySource*>(png_get_io_ptr(png));
    // at never passes size, so this subtraction cannot wrap, whereas at + n could overflow for a
    // huge n.
    if (n > src->size - src->at) png_error(png, "cut");
    std::memcpy(out, src->data + src->at, n);
    src->at += n;
}

// libpng reports errors by longjmp: nothing with a destructor may live in the
// frame that calls setjmp, so the row table belongs to the caller. Reads from
// `file`, else from `memory`.
bool ReadRows(std::FILE* file, MemorySource* memory, RgbaPicture& out, std::vector<png_bytep>& rows,
              const char** why, png_uint_32 maxSide = kMaxSide) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // An error in a later libpng call resumes here with a nonzero value. png and info are set
    // before this point and not reassigned afterwards, so both are still valid to destroy.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = "not a readable PNG file";
        return false;
    }
    if (file)
        png_init_io(png, file);
    else
        png_set_read_fn(png, memory, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > maxSide || h > maxSide) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = "picture size out of range";
        return false;
    }
    int type = png_get_color_type(png, info);
    // The conversions add up to RGBA: 2-bit gray without tRNS is widened to 8 bits, tripled to RGB
    // and given a filler byte of 255. With a tRNS chunk, the fourth byte comes from that chunk
    // instead.
    if (png_get_bit_depth(png, info) == 16) png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (!(type & PNG_COLOR_MASK_ALPHA) && !png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Row size is meaningful only after png_read_update_info has applied the conversions. The row
    // pointers below lie w * 4 bytes apart, 400 for a width of 100, so any other size must stop
    // here.
    if (png_get_rowbytes(png, info) != size_t(w) * 4) {
        png_destroy_read_struct(&png, &info, nullptr);
        *why = "unsupported PNG layout";
        return false;
    }
    out.width = int(w);
    out.height = int(h);
    out.rgba.assign(size_t(w) * h * 4, 0);
    rows.assign(h, nullptr);
    // These pointers lead into out.rgba, which must not be resized until the image is read.
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = out.rgba.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

bool ReadPngRgba(const std::string& path, RgbaPicture& out, std::string& error, uint32_t maxSide) {
    File file(OpenFileUtf8(path, "rb"));
    if (!file) {
        error = path + ": cannot open";
        return false;
    }
    unsigned char sig[8];
    if (std::fread(sig, 1, 8, file.get()) != 8 || png_sig_cmp(sig, 0, 8) != 0) {
        error = path + ": not a PNG file";
        return false;
    }
    // ReadRows expects the stream to start at the signature, which the check above consumed.
    std::rewind(file.get());
    // Stays in place when ReadRows fails to create its libpng structures, as those exits set no
    // reason.
    const char* why = "cannot read";
    RgbaPicture picture;
    std::vector<png_bytep> rows;
    // The caller can only lower the limit: 4096 stays 4096, 50000 becomes 16384.
    if (!ReadRows(file.get(), nullptr, picture, rows, &why,
                  std::min<png_uint_32>(kMaxSide, png_uint_32(maxSide)))) {
        error = path + ": " + why;
        return false;
    }
    out = std::move(picture);
    return true;
}

bool DecodePngRgba(std::span<const uint8_t> bytes, RgbaPicture& out, std::string& error) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
        error = "not a PNG picture";
        return false;
    }
    MemorySource source{bytes.data(), bytes.size(), 0};
    const char* why = "cannot read";
    RgbaPicture picture;
    std::vector<png_bytep> rows;
    if (!ReadRows(nullptr, &source, picture, rows, &why)) {
        error = why;
        return false;
    }
    out = std::move(picture);
    return true;
}

bool WritePngRgba(const std::string& path, const RgbaPicture& p) {
    // The writer receives a bare pointer without a length, so the buffer must match exactly: 10 x
    // 5 needs 200 bytes.
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() != size_t(p.width) * size_t(p.height) * 4)
        return false;
    return WritePngWithAlpha(path, p.width, p.height, p.rgba.data());
}
