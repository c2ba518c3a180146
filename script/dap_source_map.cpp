/*
 * Assembles a project folder and answers questions between source lines, byte offsets and labels
 * from the result. Load fills the entries, and the lookups then address them by index, going
 * through At where the index comes from the caller. An unknown entry gives an empty answer rather
 * than an error.
 */
#include "script/dap_source_map.h"

#include <filesystem>

#include "tools/lib/archive_project.h"

namespace fs = std::filesystem;

// A project that does not assemble leaves the map loaded before untouched, as the old entries are
// cleared only after that check. A project without entries leaves the map empty.
bool SourceMap::Load(const std::string& dir, int codepage, std::string& error) {
    AssembledArchive project = AssembleProjectDir(dir, codepage);
    if (!project.ok()) {
        error = "--source-project " + dir + ": " + project.errors.front();
        return false;
    }
    entries_.clear();
    // The "::" is needed: inside the class the plain name finds the member function, which takes
    // no folder.
    archiveHash_ = ::RecordedArchiveHash(dir);
    std::error_code ec;
    fs::path base = fs::absolute(dir, ec);
    for (size_t i = 0; i < project.names.size(); ++i) {
        Entry e;
        e.name = project.names[i];
        // Made absolute and normalised, because EntryOfFile compares paths as text.
        e.path = (base / e.name).lexically_normal().string();
        e.lines = std::move(project.lines[i]);
        e.labels = project.labels[i];
        // Several labels at one offset: the first by name stands for the place.
        for (const auto& [name, offset] : e.labels) e.labelsByOffset.emplace(offset, name);
        entries_.push_back(std::move(e));
    }
    if (entries_.empty()) {
        error = "--source-project " + dir + ": the project has no entry";
        return false;
    }
    return true;
}

const SourceMap::Entry* SourceMap::At(int entry) const {
    return entry >= 0 && size_t(entry) < entries_.size() ? &entries_[size_t(entry)] : nullptr;
}

// The full path is tried on every entry before the bare file name is, so an exact match wins over
// an earlier entry of the same name. The second pass still finds a file whose folder is spelled
// differently.
int SourceMap::EntryOfFile(std::string_view path) const {
    std::error_code ec;
    std::string wanted = fs::path(path).lexically_normal().string();
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].path == wanted) return int(i);
    std::string name = fs::path(path).filename().string();
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].name == name) return int(i);
    return -1;
}

std::string SourceMap::FilePath(int entry) const {
    const Entry* e = At(entry);
    return e ? e->path : "";
}

std::string SourceMap::FileName(int entry) const {
    const Entry* e = At(entry);
    return e ? e->name : "";
}

std::optional<std::pair<uint32_t, int>> SourceMap::CommandAtLine(int entry, int line) const {
    const Entry* e = At(entry);
    if (!e) return std::nullopt;
    for (const SourceLine& l : e->lines)
        if (l.command && l.line >= line) return std::make_pair(l.offset, l.line);
    return std::nullopt;
}

int SourceMap::LineOf(int entry, uint32_t offset) const {
    const Entry* e = At(entry);
    if (!e) return 0;
    int found = 0;
    // Counts on the lines being in offset order. With lines starting at 0, 4 and 10, offset 6
    // stops at 10 and keeps the line of 4. Where several lines share an offset, the last of them
    // is kept.
    for (const SourceLine& l : e->lines) {
        if (l.offset > offset) break;
        found = l.line;
    }
    return found;
}

std::string SourceMap::PlaceOf(int entry, uint32_t offset) const {
    const Entry* e = At(entry);
    if (!e || e->labelsByOffset.empty()) return "";
    // upper_bound finds the first label past the offset, so the one wanted is the step before it;
    // at begin() no label comes early enough. With "L_0012" at 18, offset 22 gives "L_0012+4", the
    // distance in decimal.
    auto it = e->labelsByOffset.upper_bound(offset);
    if (it == e->labelsByOffset.begin()) return "";
    --it;
    if (it->first == offset) return it->second;
    return it->second + "+" + std::to_string(offset - it->first);
}

std::optional<std::pair<int, uint32_t>> SourceMap::Label(std::string_view name) const {
    size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
        std::string stem(name.substr(0, colon));
        std::string label(name.substr(colon + 1));
        // The part before the colon is compared with the file name without its extension. If that
        // entry lacks the label, the search goes on to others of the same stem, but never falls
        // back to a search by label alone.
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (fs::path(entries_[i].name).stem().string() != stem) continue;
            auto it = entries_[i].labels.find(label);
            if (it != entries_[i].labels.end()) return std::make_pair(int(i), it->second);
        }
        return std::nullopt;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto it = entries_[i].labels.find(std::string(name));
        if (it != entries_[i].labels.end()) return std::make_pair(int(i), it->second);
    }
    return std::nullopt;
}
