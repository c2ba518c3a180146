// sciimg: turns a PNG picture into an image entry for an archive.
#include <iostream>
#include <string>
#include <vector>

#include "platform/headless/png_rgba.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/image_entry.h"
#include "tools/lib/tpw_pack.h"

namespace {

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
  sciimg --help
      This text.
Exit code: 0 on success, 1 when a file cannot be read or written, 2 for a
usage error.
)";

int Usage(const std::string& why) {
    std::cerr << "sciimg: " << why << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string in, out;
    bool pack = false;
    MaskChoice mask = MaskChoice::Auto;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--pack") {
            pack = true;
        } else if (a == "--mask") {
            mask = MaskChoice::Always;
        } else if (a == "--no-mask") {
            mask = MaskChoice::Never;
        } else if (a == "-o") {
            if (i + 1 >= argc) return Usage("-o needs a file");
            out = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (!in.empty()) {
            return Usage("only one input picture may be given");
        } else {
            in = a;
        }
    }
    if (in.empty() || out.empty())
        return Usage(in.empty() ? "no input picture" : "no output file (-o)");

    RgbaPicture picture;
    std::string error;
    if (!ReadPngRgba(in, picture, error)) {
        std::cerr << "sciimg: " << error << "\n";
        return 1;
    }
    std::vector<uint8_t> entry = BuildImageEntry(picture.width, picture.height, picture.rgba, mask);
    if (entry.empty()) {
        std::cerr << "sciimg: " << in << ": the picture cannot be an image entry\n";
        return 1;
    }
    if (pack) {
        const uint16_t stride = BmpRowStride(entry);
        std::vector<uint16_t> units;
        if (stride) units.push_back(stride);
        entry = PackTpw(entry, units);
    }
    if (!WriteFileBytes(out, entry)) {
        std::cerr << "sciimg: " << out << ": cannot write\n";
        return 1;
    }
    return 0;
}
