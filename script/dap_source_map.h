#pragma once
// A project folder written by `sciasm -d --project`, as the debugger shows
// it: each archive entry's source file, the offset of every line that emits
// bytes, and the labels. Entry N of the project is entry N of the archive.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/lib/assembler.h"

class SourceMap {
public:
    // Assembles the project in memory; false (and `error`) when it does not assemble.
    bool Load(const std::string& dir, int codepage, std::string& error);
    bool Loaded() const { return !entries_.empty(); }
    // The hash of the archive the project was written from (see
    // tools/lib/archive_project.h); none for a project that records none.
    const std::optional<std::string>& RecordedArchiveHash() const { return archiveHash_; }
    size_t EntryCount() const { return entries_.size(); }

    // The entry whose source file is `path` (a full path, or the file's name); -1 for none.
    int EntryOfFile(std::string_view path) const;
    std::string FilePath(int entry) const;
    std::string FileName(int entry) const;
    // The first command at or after `line`: its offset and its line.
    std::optional<std::pair<uint32_t, int>> CommandAtLine(int entry, int line) const;
    // The line whose bytes hold `offset`; 0 when none does.
    int LineOf(int entry, uint32_t offset) const;
    // The nearest label at or before `offset`, as "L_0012" or "L_0012+4"; empty when none.
    std::string PlaceOf(int entry, uint32_t offset) const;
    // A label's entry and offset: "name" in any entry (the first), or "entry3:name".
    std::optional<std::pair<int, uint32_t>> Label(std::string_view name) const;

private:
    struct Entry {
        std::string path, name;
        std::vector<SourceLine> lines;
        std::map<uint32_t, std::string> labelsByOffset;
        std::map<std::string, uint32_t> labels;
    };
    const Entry* At(int entry) const;
    std::vector<Entry> entries_;
    std::optional<std::string> archiveHash_;
};
