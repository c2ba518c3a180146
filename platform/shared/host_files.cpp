// Game file names and safe saves, shared by both backends.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/shared/codepage.h"
#include "platform/shared/confined_files.h"
#include "platform/shared/host_files.h"
#include "platform/shared/utf8_file.h"

namespace {

// Scripts and the .ini give names for the engine's 260-byte path buffer. On
// this system the game folder itself may be long (a home folder, UTF-8
// names), so the limit applies to the name the game gives, and the whole path
// only has to fit the system's own limit.
constexpr size_t kLongestName = 259;
constexpr size_t kLongestPath = 4095;

char FoldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    return true;
}

// The entry of `folder` that is `component` up to ASCII case; the component
// itself when it exists as written or nothing matches (a file about to be created).
std::string MatchComponent(const std::string& folder, const std::string& component) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = folder.empty() ? fs::path(".") : PathOfUtf8(folder);
    if (fs::exists(dir / PathOfUtf8(component), ec)) return component;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = Utf8OfPath(it->path().filename());
        if (SameNameIgnoringCase(entry, component)) return entry;
    }
    return component;
}

}  // namespace

std::optional<std::string> ResolveGameName(std::string_view baseDirectory, std::string_view name,
                                           int codepage) {
    if (name.empty() || name.size() > kLongestName) return std::nullopt;
    // The game's names are bytes of its code page; the files were copied onto
    // this system under their Unicode names. Converting first also keeps a
    // Shift-JIS trail byte 0x5C from being taken for a '\' separator.
    std::string relative(name);
    bool ascii =
        std::all_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 0x80; });
    if (codepage != 0 && !ascii) {
        std::string utf8 = ToUtf8(name, codepage);
        if (utf8.find("\xEF\xBF\xBD") == std::string::npos) relative = utf8;
    }
    for (char& c : relative)
        if (c == '\\') c = '/';
    // Absolute names ("/x", "\x", "C:x", "C:\x") would leave the game folder.
    if (relative[0] == '/') return std::nullopt;
    if (relative.size() >= 2 && relative[1] == ':') return std::nullopt;

    std::string path(baseDirectory);
    if (!path.empty() && path.back() != '/') path += '/';
    bool first = true;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        std::string component = relative.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".") continue;
        if (component == "..") return std::nullopt;
        if (!first) path += '/';
        path += MatchComponent(path, component);
        first = false;
    }
    if (first || path.size() > kLongestPath) return std::nullopt;  // no file at all, or too long
    return path;
}

bool NameLeavesFolder(std::string_view name) {
    if (name.empty()) return false;
    if (name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':')) return true;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

bool WriteFileReplacing(const std::string& path, std::span<const uint8_t> bytes) {
    namespace fs = std::filesystem;
    const fs::path target = PathOfUtf8(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    UniqueFd dir = OpenFolder(Utf8OfPath(folder));
    if (!dir) return false;
    return WriteFileBeneath(dir.Get(), Utf8OfPath(target.filename()), bytes) == Refusal::None;
}
