/*
 * Lists the files and folders of a game folder and writes them as a JSON manifest.
 * WriteWebManifest finds the folder from its argument, has ManifestListing walk it, and formats
 * the result with ManifestJson. The listing is complete before the output is written, and a failed
 * walk or an unusable name ends the run without writing anything.
 */
#include "tools/lib/web_manifest.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/shared/output_file.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kManifestName = "manifest.json";

// Checks that each lead byte is followed by its number of continuation bytes: 0xE3 needs two of
// the form 10xxxxxx, and a lone 0x80 fails at once.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

// Escapes only quotes and backslashes, relying on names without control characters;
// ManifestListing refuses those.
std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::optional<ManifestEntries> ManifestListing(const std::string& folder, std::string& error) {
    ManifestEntries listing;
    std::vector<std::string>& files = listing.files;
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
    // The status calls in the body share `ec`, but the increment sets it anew before the condition
    // reads it. So only a failure of the walk itself ends the loop and is reported below.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') {
            // Without this the walk would skip a dot folder's own name but still list what is
            // inside it.
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        // Folders are walked and listed (an empty one too: a game may save into
        // its empty save/ folder); links to files are kept.
        const bool isFolder = !it->is_symlink(ec) && it->is_directory(ec);
        // A link to a folder is no folder by the test above and no regular file either, so it is
        // dropped and never walked.
        if (!isFolder && !it->is_regular_file(ec)) continue;
        std::string relative = it->path().lexically_relative(folder).generic_string();
        // Only the manifest at the top is left out, so that a second run does not list the first
        // one's output; "data/manifest.json" is listed.
        if (!isFolder && relative == kManifestName) continue;
        if (!ValidUtf8(relative) || std::any_of(relative.begin(), relative.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20;
            })) {
            error = "the file name " + it->path().string() +
                    " is not UTF-8 text, so the page cannot ask for it: rename it";
            return std::nullopt;
        }
        (isFolder ? listing.folders : files).push_back(std::move(relative));
    }
    if (ec) {
        error = "cannot read the folder " + folder + ": " + ec.message();
        return std::nullopt;
    }
    // Directory order is unspecified; sorting gives the same manifest for the same contents.
    std::sort(files.begin(), files.end());
    std::sort(listing.folders.begin(), listing.folders.end());
    return listing;
}

std::optional<std::vector<std::string>> ManifestFiles(const std::string& folder,
                                                      std::string& error) {
    std::optional<ManifestEntries> listing = ManifestListing(folder, error);
    if (!listing) return std::nullopt;
    return std::move(listing->files);
}

std::string ManifestJson(const std::vector<std::string>& files,
                         const std::vector<std::string>& folders) {
    const auto list = [](const std::vector<std::string>& names) {
        std::string out = "[";
        for (size_t i = 0; i < names.size(); ++i)
            out += (i ? ",\n  " : "\n  ") + JsonString(names[i]);
        return out + (names.empty() ? "]" : "\n]");
    };
    std::string out = "{\"files\": " + list(files);
    // The key is left out when there are no folders, whereas "files" is written even as an empty
    // list.
    if (!folders.empty()) out += ",\n\"folders\": " + list(folders);
    return out + "}\n";
}

int WriteWebManifest(const std::string& game, const std::string& out, std::ostream& err) {
    std::error_code ec;
    fs::path folder(game);
    if (fs::is_regular_file(folder, ec) && folder.extension() == ".ini") {
        folder = folder.parent_path();
        // A bare "game.ini" has an empty parent path, which stands for the current folder.
        if (folder.empty()) folder = ".";
    } else if (!fs::is_directory(folder, ec)) {
        err << "sciarc manifest: " << game << " is neither a game folder nor a .ini file\n";
        return 1;
    } else {
        bool hasIni = false;
        for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
            hasIni = hasIni || (e.path().extension() == ".ini" && e.is_regular_file(ec));
        if (!hasIni) {
            err << "sciarc manifest: " << game << " holds no .ini: it is not a game folder\n";
            return 1;
        }
    }
    std::string error;
    std::optional<ManifestEntries> listing = ManifestListing(folder.string(), error);
    if (!listing) {
        err << "sciarc manifest: " << error << "\n";
        return 1;
    }
    const std::string json = ManifestJson(listing->files, listing->folders);
    const std::string target = out.empty() ? (folder / kManifestName).string() : out;
    if (!WriteOutputFile(
            target, std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()), error)) {
        err << "sciarc manifest: " << error << "\n";
        return 1;
    }
    return 0;
}
