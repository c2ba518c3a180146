// A code page's table as make_web_tables wrote it from the native C library's
// conversions (codepage-NNN.bin): the one behaviour every build follows.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/codepage_tables/codepage_table.h"

#include "platform/shared/utf8_file.h"

namespace {

// Reads the little-endian 32-bit value number `word` after the magic, whose terminating zero is
// not in the file. Nothing is bounds-checked here: the caller compares the file size first.
uint32_t U32At(const std::string& bytes, size_t word) {
    size_t at = sizeof kCodepageMagic - 1 + word * 4;
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

}  // namespace

std::unique_ptr<CodepageTable> ReadCodepageTableFile(const std::string& folder, int codepage) {
    std::string path = folder + "/codepage-" + std::to_string(codepage) + ".bin";
    std::FILE* f = OpenFileUtf8(path, "rb");
    if (!f) return nullptr;
    std::string bytes;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
    size_t head = sizeof kCodepageMagic - 1;
    // Enough bytes for the code page number and the single-byte table, the part that must be read
    // before the full size can be known.
    if (bytes.size() < head + 4 * (1 + 256) || bytes.compare(0, head, kCodepageMagic) != 0)
        return nullptr;
    auto t = std::make_unique<CodepageTable>();
    t->codepage = int(U32At(bytes, 0));
    if (t->codepage != codepage) return nullptr;
    int leads = 0;
    for (size_t b = 0; b < 256; ++b) {
        t->single[b] = U32At(bytes, 1 + b);
        // Lead bytes get rows 0, 1, 2 and so on in byte order, the order in which their 256-entry
        // blocks follow in the file.
        t->leadRow[b] = t->single[b] == kLeadByte ? leads++ : -1;
    }
    size_t words = 1 + 256 + size_t(leads) * 256 + 65536;
    // The size must match exactly, so a cut-off file and one with extra bytes both fail. Two lead
    // bytes make 1 + 256 + 512 + 65536 = 66305 words.
    if (bytes.size() != head + 4 * words) return nullptr;
    t->pairs.resize(size_t(leads) * 256);
    for (size_t i = 0; i < t->pairs.size(); ++i) t->pairs[i] = U32At(bytes, 257 + i);
    t->encode.resize(65536);
    for (size_t i = 0; i < 65536; ++i) t->encode[i] = U32At(bytes, 257 + t->pairs.size() + i);
    return t;
}
