// sciimg: turns a PNG picture into an image entry for an archive, and back.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/codec/png_rgba.h"
#include "platform/codec/png_writer.h"
#include "platform/shared/program_version.h"
#include "tools/lib/converter_args.h"
#include "tools/lib/entry_kind.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/foreign_file.h"
#include "tools/lib/image_entry.h"
#include "tools/lib/tpw_pack.h"

namespace {

// Also handed to ParseConverterArgs for the converting direction, so both directions show the same
// text.
const char* kUsage = R"(usage:
  sciimg [--pack] [--mask | --no-mask] IN.png -o OUT.bmp
      Converts the PNG picture IN.png into an image entry: a 24-bit
      uncompressed bottom-up BMP file, followed by a mask plane made from the
      picture's alpha channel (0 transparent, 255 opaque).
      --mask      always write the mask plane
      --no-mask   never write it (alpha is dropped)
                  (default: a mask plane when any pixel is not fully opaque)
      --pack      store the entry in the TPW packed format; put packed entries
                  into an archive with `sciarc create` (without --pack)
      -o FILE     the output file (required)
      IN.png may be '-' for standard input.
  sciimg -d ENTRY OUT.png
      Writes the image entry ENTRY (packed in TPW or not) as an RGBA PNG
      picture, the mask plane as alpha (opaque without one). Input that is
      not an image entry is refused with one line and nothing is written.
      ENTRY may be '-' for standard input.
  sciimg --help, sciimg --version
      This text; the version.
An output named '-' is standard output; a link is written through to its
file, a device or FIFO in place; a regular file is replaced whole or not at
all; the output's folder must exist.
Exit code: 0 on success, 1 when a file cannot be read or written, 2 for a
usage error.
)";

// sciimg -d ENTRY OUT.png
int DecodeToPng(int argc, char** argv) {
    // The four are the program name, -d, ENTRY and OUT.png. Arguments are read by position, so -d
    // takes no further options.
    if (argc != 4) {
        std::cerr << "sciimg: -d takes ENTRY and OUT.png\n" << kUsage;
        return 2;
    }
    const std::string in = argv[2], out = argv[3];
    std::string error;
    auto bytes = ReadFileBytes(in, error);
    if (!bytes) {
        std::cerr << "sciimg: " << error << "\n";
        return 1;
    }
    const std::string named = in == "-" ? "standard input" : in;
    // Asked before decoding so that a file of another known format is named by that format, rather
    // than described as an entry of the wrong kind.
    if (std::optional<std::string> file = DescribeForeignFile(*bytes, "an image entry")) {
        std::cerr << "sciimg: " << named << " is " << *file << "\n";
        return 1;
    }
    // Takes the entry as stored, packed or not; the unpacking is left to the decoder. No result
    // means a refusal, and nothing has been written by then.
    std::optional<DecodedImage> image = DecodeImageEntry(*bytes);
    if (!image) {
        std::cerr << "sciimg: " << named << " is " << DescribeEntry(*bytes)
                  << ", not an image entry: " << AdviceFor(*bytes) << "\n";
        return 1;
    }
    const std::vector<uint8_t> png =
        EncodePngWithAlpha(image->width, image->height, image->rgba.data());
    // An empty result is how the encoder reports failure. Without this test an empty file would be
    // written.
    if (png.empty()) {
        std::cerr << "sciimg: " << named << ": the picture cannot be encoded as PNG\n";
        return 1;
    }
    if (!WriteFileBytes(out, png, error)) {
        std::cerr << "sciimg: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--version") {
        std::cout << VersionLine("sciimg") << "\n";
        return 0;
    }
    // Decoding branches off before ParseConverterArgs and only when -d is the first argument,
    // since it names its output by position and not with -o.
    if (argc >= 2 && std::string(argv[1]) == "-d") return DecodeToPng(argc, argv);
    bool pack = false;
    MaskChoice mask = MaskChoice::Auto;
    // Called back by the argument parser for this tool's own options; false means the option is
    // not one of them. It captures by reference, so `pack` and `mask` are set once parsing
    // returns. --mask and --no-mask write the same variable, so the last one handled wins.
    auto option = [&](const std::string& a) {
        if (a == "--pack") {
            pack = true;
        } else if (a == "--mask") {
            mask = MaskChoice::Always;
        } else if (a == "--no-mask") {
            mask = MaskChoice::Never;
        } else {
            return false;
        }
        return true;
    };
    ConverterArgs args;
    // A code of 0 or more is an exit code and ends the run, 0 included, so the test must not be
    // shortened to "not zero". A negative code means that `args` is filled and the conversion goes
    // on.
    if (int code = ParseConverterArgs(argc, argv, "sciimg", kUsage, "picture", option, args);
        code >= 0)
        return code;
    const std::string& in = args.in;
    const std::string& out = args.out;

    RgbaPicture picture;
    std::string error;
    std::optional<std::vector<uint8_t>> png = ReadFileBytes(in, error);
    if (!png) {
        std::cerr << "sciimg: " << error << "\n";
        return 1;
    }
    if (!DecodePngRgba(*png, picture, error)) {
        std::cerr << "sciimg: " << (in == "-" ? "standard input" : in) << ": " << error << "\n";
        return 1;
    }
    std::vector<uint8_t> entry = BuildImageEntry(picture.width, picture.height, picture.rgba, mask);
    // An empty entry is the builder's refusal, caught before the packer or the output file sees
    // it.
    if (entry.empty()) {
        std::cerr << "sciimg: " << in << ": the picture cannot be an image entry\n";
        return 1;
    }
    if (pack) {
        // Read before `entry` is replaced, because the row length is found in the plain BMP and
        // not in its packed form.
        const uint16_t stride = BmpRowStride(entry);
        std::vector<uint16_t> units;
        // The row stride is offered to the packer as a unit. A stride of 0 is no usable distance,
        // so the list then stays empty and the packer works without a hint.
        if (stride) units.push_back(stride);
        entry = PackTpw(entry, units);
    }
    if (!WriteFileBytes(out, entry, error)) {
        std::cerr << "sciimg: " << error << "\n";
        return 1;
    }
    return 0;
}
