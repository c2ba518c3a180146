#pragma once
// A script archive as a project folder of sources and back: one source file
// per entry (entry0.asm, entry1.asm, ...), every code address that a command
// or table refers to written as a label (`entry3:L_0010` in another entry),
// and project.txt naming the files in archive order. A packed entry's bytes
// as found are kept beside its source (entry0.tpw), so an entry whose source
// is unchanged is written back exactly as it was.
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tools/lib/assembler.h"

struct ProjectFile {
    std::string name;             // "entry0.asm"
    std::string source;           // the text
    std::vector<uint8_t> packed;  // the TPW bytes as found; empty for a raw entry
};

struct DisassembledArchive {
    std::vector<ProjectFile> files;
    // The archive file's ArchiveHash, recorded in project.txt so a debugger
    // can tell a project of another version of the game; empty: none.
    std::string archiveHash;
    // "entry0.asm: 0x0012: what could not be proved", one per doubt.
    std::vector<std::string> warnings;
};

// The field offsets of inline strings (the offset of the text's first byte
// in the unpacked entry) whose text is to be replaced, per entry index.
using TextReplacements = std::map<uint32_t, std::map<uint32_t, std::string>>;

struct ProjectOptions {
    int codepage = 936;
    const TextReplacements* replacements = nullptr;
};

// `entries` are the archive's entries as stored (TPW data or raw).
DisassembledArchive DisassembleArchive(const std::vector<std::vector<uint8_t>>& entries,
                                       const ProjectOptions& options = {});

// project.txt, the sources and the .tpw files into `dir` (created when missing).
bool WriteProject(const std::string& dir, const DisassembledArchive& project, std::string& error);

struct AssembledArchive {
    std::vector<std::vector<uint8_t>> entries;  // as they go into the archive
    // Per entry, in archive order: its file's name, its labels and the offset
    // of every line that emits bytes (what a debugger shows as source).
    std::vector<std::string> names;
    std::vector<std::map<std::string, uint32_t>> labels;
    std::vector<std::vector<SourceLine>> lines;
    std::vector<std::string> errors;  // "file:line: ..."
    std::vector<std::string> notes;   // entries packed again
    bool ok() const { return errors.empty(); }
};

// "fnv1a64:" and 16 hex digits of the archive file's bytes, as project.txt
// records it (a comment line "# archive fnv1a64:...", which older readers skip).
std::string ArchiveHash(std::span<const uint8_t> archiveFile);
// The hash dir/project.txt records; none when it records none (or is unreadable).
std::optional<std::string> RecordedArchiveHash(const std::string& dir);

// Assembles the files in memory (in archive order) as one project.
AssembledArchive AssembleProject(const std::vector<ProjectFile>& files, int codepage);
// Reads dir/project.txt and the files it names, then assembles them.
AssembledArchive AssembleProjectDir(const std::string& dir, int codepage);
