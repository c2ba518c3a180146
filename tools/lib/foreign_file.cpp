#include "tools/lib/foreign_file.h"

namespace {

uint32_t Le32(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// An archive starts with its offset table: the first offset is the table's
// own size, every offset is at least the one before, the last is the end of
// the file. A script or image entry meets all three only by a long chance.
std::optional<uint32_t> ArchiveEntries(std::span<const uint8_t> b) {
    if (b.size() < 8 || b.size() > UINT32_MAX) return std::nullopt;
    const uint32_t table = Le32(b, 0);
    if (table < 8 || table % 4 != 0 || table > b.size()) return std::nullopt;
    uint32_t previous = table;
    for (size_t at = 4; at < table; at += 4) {
        const uint32_t offset = Le32(b, at);
        if (offset < previous || offset > b.size()) return std::nullopt;
        previous = offset;
    }
    if (previous != b.size()) return std::nullopt;
    return table / 4 - 1;
}

bool StartsWith(std::span<const uint8_t> b, std::string_view text, size_t at = 0) {
    if (b.size() < at + text.size()) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (b[at + i] != uint8_t(text[i])) return false;
    return true;
}

}  // namespace

std::optional<std::string> DescribeForeignFile(std::span<const uint8_t> b,
                                               const std::string& notWhat) {
    std::string what, advice;
    if (std::optional<uint32_t> n = ArchiveEntries(b)) {
        what = "an archive (" + std::to_string(*n) + (*n == 1 ? " entry)" : " entries)");
        advice = "sciarc extract writes its entries, sciasm -d ARC --project DIR its scripts";
    } else if (StartsWith(b, "\x89PNG\r\n\x1a\n")) {
        what = "a PNG picture";
        advice = "sciimg IN.png -o OUT makes an image entry of it";
    } else if (StartsWith(b, "RIFF") && StartsWith(b, "WAVE", 8)) {
        what = "a WAV file";
        advice = "scisnd IN.wav -o OUT makes a sound entry of it";
    } else {
        return std::nullopt;
    }
    return what + (notWhat.empty() ? "" : ", not " + notWhat) + ": " + advice;
}
