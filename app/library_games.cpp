/*
 * Gathers what the library window shows for each recorded game, and removes a game's record when
 * it is to be forgotten. A picture comes from the quick slot's snapshot first; the screenshot
 * folder is searched only when that gives none. Both ways end in Shrunk, and a failure along them
 * gives null instead of an error, so a damaged file costs a game its picture but not its place in
 * the list.
 */
#include "app/library_games.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>

#include "engine/snapshot.h"
#include "platform/codec/png_rgba.h"

namespace fs = std::filesystem;

namespace {

// An RGBA picture shrunk (nearest neighbour, never enlarged) to fit the
// library's picture box, as RGB.
std::shared_ptr<const PanelPicture> Shrunk(const RgbaPicture& p) {
    // The copying below reads four bytes for each source pixel, so a buffer shorter than its
    // stated size is refused here.
    if (p.width <= 0 || p.height <= 0 || p.rgba.size() < size_t(p.width) * size_t(p.height) * 4)
        return nullptr;
    // The tighter side decides: 320 x 480 gives min(1, 0.5, 0.25) = 0.25, so 80 x 120.
    const double scale = std::min(
        {1.0, double(kLibraryPictureWidth) / p.width, double(kLibraryPictureHeight) / p.height});
    auto out = std::make_shared<PanelPicture>();
    // Truncation could leave a very flat or narrow picture with a side of 0: 2000 x 5 is scaled by
    // 0.08, and 0.4 becomes 1 here.
    out->width = std::max(1, int(p.width * scale));
    out->height = std::max(1, int(p.height * scale));
    out->rgb.resize(size_t(out->width) * size_t(out->height) * 3);
    for (int y = 0; y < out->height; ++y) {
        const int sy = int(int64_t(y) * p.height / out->height);
        for (int x = 0; x < out->width; ++x) {
            const int sx = int(int64_t(x) * p.width / out->width);
            const uint8_t* s = p.rgba.data() + (size_t(sy) * size_t(p.width) + size_t(sx)) * 4;
            uint8_t* d = out->rgb.data() + (size_t(y) * size_t(out->width) + size_t(x)) * 3;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}

// "YYYYMMDD-HHMMSS" or that with "-N" after it, then ".png".
bool IsStampName(std::string_view rest) {
    constexpr std::string_view kPng = ".png";
    // 15 is the length of "YYYYMMDD-HHMMSS". Checking it first keeps the indexing below inside the
    // string.
    if (rest.size() < 15 + kPng.size() || rest.substr(rest.size() - kPng.size()) != kPng)
        return false;
    rest.remove_suffix(kPng.size());
    // Only the shape is tested, digits with '-' at index 8, not whether the date exists.
    for (size_t i = 0; i < 15; ++i)
        if (i == 8 ? rest[i] != '-' : (rest[i] < '0' || rest[i] > '9')) return false;
    rest.remove_prefix(15);
    if (rest.empty()) return true;
    if (rest.size() < 2 || rest[0] != '-') return false;
    return std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Orders stamp names by time, then by the "-N" of two in one second.
bool EarlierStamp(const std::string& a, const std::string& b) {
    // The digits have fixed places, so comparing them as text orders them by time.
    const std::string sa = a.substr(0, 15), sb = b.substr(0, 15);
    if (sa != sb) return sa < sb;
    auto n = [](const std::string& s) {
        // 19 is the bare stamp with ".png", which counts as number 1 and so comes before "-2".
        // Compared as text, "-10" would come before "-2"; atoi stops at the '.'.
        return s.size() > 19 && s[15] == '-' ? std::atoi(s.c_str() + 16) : 1;
    };
    return n(a) < n(b);
}

}  // namespace

std::shared_ptr<const PanelPicture> QuickSlotPicture(const std::string& dataFolder) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadSnapshotFile(dataFolder + "quick.snap", bytes, error)) return nullptr;
    SnapshotHeader header;
    if (!ReadSnapshotHeader(bytes, nullptr, header, error) || header.thumbnail.empty())
        return nullptr;
    RgbaPicture picture;
    if (!DecodePngRgba(header.thumbnail, picture, error)) return nullptr;
    return Shrunk(picture);
}

std::shared_ptr<const PanelPicture> LastScreenshotPicture(const std::string& folder,
                                                          const std::string& prefix) {
    if (folder.empty() || prefix.empty()) return nullptr;
    std::error_code ec;
    std::string best;
    // With `ec` given, a folder that cannot be opened yields an empty range, and the result is
    // null.
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string rest = name.substr(prefix.size());
        if (!IsStampName(rest) || !e.is_regular_file(ec)) continue;
        if (best.empty() || EarlierStamp(best, rest)) best = rest;
    }
    if (best.empty()) return nullptr;
    RgbaPicture picture;
    std::string error;
    // A screenshot is a game's picture: anything far larger is not one of ours.
    if (!ReadPngRgba((fs::path(folder) / (prefix + best)).string(), picture, error, 4096))
        return nullptr;
    return Shrunk(picture);
}

std::vector<LibraryGame> LoadLibraryGames(
    const std::string& dataRoot, const std::string& screenshotFolder,
    const std::function<std::string(const std::string&)>& screenshotPrefixOf) {
    std::vector<LibraryGame> games;
    for (LibraryEntry& e : ListLibrary(dataRoot)) {
        LibraryGame g;
        // "/games/demo/demo.ini" gives "demo". Screenshots are looked up by this name even when
        // the record has a title of its own.
        const std::string base = fs::path(e.record.iniPath).stem().string();
        g.title = e.record.title.empty() ? base : e.record.title;
        g.picture = QuickSlotPicture(e.folder);
        if (!g.picture && screenshotPrefixOf)
            g.picture = LastScreenshotPicture(screenshotFolder, screenshotPrefixOf(base));
        // Moved last, because the title, the folder and the path above are read from `e`.
        g.entry = std::move(e);
        games.push_back(std::move(g));
    }
    return games;
}

bool ForgetGame(const LibraryEntry& entry, std::string& error) {
    std::error_code ec;
    const fs::path record = fs::path(entry.folder) / kGameRecordFile;
    // A link in the record's place is removed as a link, never followed.
    if (!fs::remove(record, ec) && ec) {
        error = "cannot remove " + record.string() + ": " + ec.message();
        return false;
    }
    // A record already gone ends here too: remove returns false for it but leaves `ec` clear.
    return true;
}
