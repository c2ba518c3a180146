/*
 * Turns script archive entries into assembly sources with labels, and assembles such sources back
 * into entries. Disassembly unpacks every entry, analyses them together and collects all labels
 * before writing any text, because a command in one entry can refer to an offset in another.
 * Assembly goes over the files twice: first to gather each file's labels, then to resolve the
 * references between files. The packed bytes travel beside the source, so they can be returned
 * untouched when the source still assembles to the same content.
 */
#include "tools/lib/archive_project.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>

#include "tools/lib/archive_reader.h"
#include "tools/lib/assembler.h"
#include "tools/lib/command_decoder.h"
#include "platform/shared/output_file.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/flow_analysis.h"
#include "tools/lib/script_text.h"
#include "tools/lib/tpw_pack.h"
#include "vm/tpw.h"

namespace fs = std::filesystem;

namespace {

// project.txt's line that records the archive a project was written from.
constexpr std::string_view kArchiveHashLine = "# archive ";

}  // namespace

namespace {

std::string EntryName(uint32_t entry) {
    return "entry" + std::to_string(entry);
}

// Four hex digits are a minimum, not a limit: 0x12 gives L_0012 and 0x12345 gives L_12345, so
// different offsets never share a name.
std::string LabelName(uint32_t offset) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "L_%04X", offset);
    return buf;
}

// Offsets inside a command or a table field, where no line (and so no label) can start.
std::vector<bool> Interior(const EntryFlow& flow, size_t size) {
    // One element more than the block has bytes, because a reference may point just past the last
    // byte and is looked up here too.
    std::vector<bool> inside(size + 1, false);
    // The first byte stays false, since a label may stand before the command: one at 0x10 of
    // length 5 marks 0x11 to 0x14.
    for (const auto& [at, length] : flow.commands)
        for (uint32_t i = at + 1; i < at + length && i < size; ++i) inside[i] = true;
    for (uint32_t at : flow.tableFields)
        for (uint32_t i = at + 1; i < at + 4 && i < size; ++i) inside[i] = true;
    return inside;
}

// The constructor does all the analysis and label collection, and Run only writes text from it.
// Run moves the result out, so it is good for one call. The entries and options are held by
// reference and must outlive the writer.
class ProjectWriter {
public:
    ProjectWriter(const std::vector<std::vector<uint8_t>>& stored, const ProjectOptions& options)
        : stored_(stored), options_(options) {
        for (const auto& s : stored) blocks_.push_back(LoadedEntry(s));
        flow_ = AnalyseFlow(blocks_);
        for (uint32_t e = 0; e < blocks_.size(); ++e)
            interior_.push_back(Interior(flow_.entries[e], blocks_[e].size()));
        // Sized for all entries before the loop, because a reference found in entry 0 may add a
        // label to entry 3.
        labels_.resize(blocks_.size());
        for (uint32_t e = 0; e < blocks_.size(); ++e) {
            for (const auto& [field, ref] : flow_.entries[e].references) {
                // No source line starts at such a target, so its label could never be defined. The
                // lookup is unchecked: it relies on the analysis giving an existing entry and an
                // offset no greater than that block's size.
                if (interior_[ref.entry][ref.offset]) {
                    Warn(e, field,
                         "the field refers to offset " + HexNumber(ref.offset, 4) + " of " +
                             EntryName(ref.entry) +
                             ", inside a command or table entry: kept as a number");
                    continue;
                }
                labels_[ref.entry].insert(ref.offset);
                // labels_ is keyed by the place referred to, usable_ by the field that refers to
                // it. Both are filled together, so a field is spelled as a label only when Source
                // also writes that label.
                usable_[{e, field}] = ref;
            }
        }
        for (const FlowWarning& w : flow_.warnings) Warn(w.entry, w.offset, w.text);
    }

    DisassembledArchive Run() {
        for (uint32_t e = 0; e < blocks_.size(); ++e) {
            ProjectFile file;
            file.name = EntryName(e) + ".asm";
            // Left empty for a raw entry, which is how WriteProject and AssembleProject tell the
            // two kinds apart.
            if (IsTpwData(stored_[e])) file.packed = stored_[e];
            file.source = Source(e, !file.packed.empty());
            result_.files.push_back(std::move(file));
        }
        return std::move(result_);
    }

private:
    void Warn(uint32_t entry, uint32_t offset, const std::string& text) {
        result_.warnings.push_back(EntryName(entry) + ".asm: " + HexNumber(offset, 4) + ": " +
                                   text);
    }

    // The source spelling of the 4-byte field at `field` of entry `e`, when it is a label.
    std::optional<std::string> LabelAt(uint32_t e, uint32_t field) const {
        // Fields that hold no reference, and those the constructor rejected, are not in the map;
        // the caller then writes their number.
        auto it = usable_.find({e, field});
        if (it == usable_.end()) return std::nullopt;
        const CodeReference& ref = it->second;
        std::string name = LabelName(ref.offset);
        if (ref.entry != e) name = EntryName(ref.entry) + ":" + name;
        return name;
    }

    // The key is the string's offset in the unpacked block, not the offset of its command. The
    // pointer leads into the caller's map; null means the original text stays.
    const std::string* Replacement(uint32_t e, uint32_t field) const {
        if (!options_.replacements) return nullptr;
        auto entry = options_.replacements->find(e);
        if (entry == options_.replacements->end()) return nullptr;
        auto text = entry->second.find(field);
        return text == entry->second.end() ? nullptr : &text->second;
    }

    static void Line(std::string& out, const std::string& text) { out += "    " + text + "\n"; }

    // Walks the block from the start. At each position it writes the label, if there is one, then
    // a command, a table field or a run of data bytes, and moves past what it wrote.
    std::string Source(uint32_t e, bool packed) {
        const std::vector<uint8_t>& block = blocks_[e];
        const EntryFlow& flow = flow_.entries[e];
        const std::set<uint32_t>& labels = labels_[e];
        std::string out = "; " + EntryName(e) + ": " + std::to_string(block.size()) + " bytes";
        out += flow.commands.empty()
                   ? " of data"
                   : ", " + std::to_string(flow.commands.size()) + " commands reached as code";
        if (packed) out += "; packed, its packed bytes as found are in " + EntryName(e) + ".tpw";
        out += "\n";
        const uint32_t size = uint32_t(block.size());
        for (uint32_t p = 0; p < size;) {
            if (labels.count(p)) out += LabelName(p) + ":\n";
            if (flow.commands.count(p)) {
                // Dereferenced without a check, so flow.commands may only hold offsets at which
                // DecodeCommand succeeds.
                DecodedCommand command = *DecodeCommand(block, p);
                std::string line = OpcodeName(*command.info);
                for (size_t k = 0; k < command.pieces.size(); ++k) {
                    const DecodedPiece& piece = command.pieces[k];
                    line += k == 0 ? " " : ", ";
                    if (piece.isString) {
                        const std::string* text = Replacement(e, piece.at);
                        line += QuoteBytes(text ? *text : piece.bytes, options_.codepage);
                    } else if (std::optional<std::string> label = LabelAt(e, piece.at)) {
                        line += *label;
                    } else {
                        line += FormatWord(piece.word, piece.layout == OperandLayout::VAR);
                    }
                }
                Line(out, line);
                // Advances by the original length even when a string was replaced, because p walks
                // the old block. A longer text shifts what follows only on assembly, where the
                // labels take their new offsets.
                p += command.length;
                continue;
            }
            if (flow.tableFields.count(p)) {
                std::optional<std::string> label = LabelAt(e, p);
                Line(out, ".dword " + (label ? *label : std::to_string(ReadU32(block, p))));
                p += 4;
                continue;
            }
            std::string line = ".byte ";
            uint32_t n = 0;
            // The byte at p is known to be plain data, so it is taken before any test. The run
            // then ends at 16 bytes, at the block's end, or where a label, command or table field
            // needs its own line. Twenty data bytes with a label at offset 5 give a line of 5, the
            // label, and a line of 15.
            do {
                if (n) line += ", ";
                line += HexNumber(block[p + n], 2);
                ++n;
            } while (n < 16 && p + n < size && !labels.count(p + n) &&
                     !flow.commands.count(p + n) && !flow.tableFields.count(p + n));
            Line(out, line);
            p += n;
        }
        // The loop stops before p equals size, so a label at the very end has to be written here.
        if (labels.count(size)) out += LabelName(size) + ":\n";
        return out;
    }

    const std::vector<std::vector<uint8_t>>& stored_;
    const ProjectOptions& options_;
    std::vector<std::vector<uint8_t>> blocks_;
    ArchiveFlow flow_;
    std::vector<std::vector<bool>> interior_;
    std::vector<std::set<uint32_t>> labels_;
    // Entry index and field offset, mapped to the target.
    std::map<std::pair<uint32_t, uint32_t>, CodeReference> usable_;
    DisassembledArchive result_;
};

// Gives the name that stands before the colon in a reference to another entry: "entry0.asm"
// becomes "entry0". Folders are dropped too, so files of the same name in two folders clash.
std::string Stem(const std::string& name) {
    return fs::path(name).stem().string();
}

}  // namespace

// 64-bit FNV-1a: each byte is XORed in before the multiplication, which wraps modulo 2^64.
// Changing the order or the constants would stop hashes in existing projects from matching.
std::string ArchiveHash(std::span<const uint8_t> archiveFile) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : archiveFile) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    char text[40];
    std::snprintf(text, sizeof text, "fnv1a64:%016llx", static_cast<unsigned long long>(h));
    return text;
}

std::optional<std::string> RecordedArchiveHash(const std::string& dir) {
    std::optional<std::vector<uint8_t>> text =
        ReadFileBytes((fs::path(dir) / "project.txt").string());
    if (!text) return std::nullopt;
    std::istringstream lines(std::string(text->begin(), text->end()));
    // The carriage return is stripped so that a list saved with CRLF line ends gives the same hash
    // text. The first matching line wins.
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.rfind(kArchiveHashLine, 0) == 0) return line.substr(kArchiveHashLine.size());
    }
    return std::nullopt;
}

DisassembledArchive DisassembleArchive(const std::vector<std::vector<uint8_t>>& entries,
                                       const ProjectOptions& options) {
    return ProjectWriter(entries, options).Run();
}

bool WriteProject(const std::string& dir, const DisassembledArchive& project, std::string& error) {
    if (!MakeOutputFolder(dir, error)) return false;
    std::string list;
    if (!project.archiveHash.empty())
        list += std::string(kArchiveHashLine) + project.archiveHash + "\n";
    auto write = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        return WriteFileBytes((fs::path(dir) / name).string(), bytes, error);
    };
    // The sources go first and project.txt last, so a failed write returns before the list is
    // written. Files already written stay in the folder.
    for (const ProjectFile& f : project.files) {
        if (!write(f.name, std::vector<uint8_t>(f.source.begin(), f.source.end()))) return false;
        if (!f.packed.empty() && !write(Stem(f.name) + ".tpw", f.packed)) return false;
        list += f.name + "\n";
    }
    return write("project.txt", std::vector<uint8_t>(list.begin(), list.end()));
}

AssembledArchive AssembleProject(const std::vector<ProjectFile>& files, int codepage) {
    AssembledArchive result;
    std::map<std::string, std::map<std::string, uint32_t>, std::less<>> labels;
    for (const ProjectFile& f : files) {
        AssembleOptions options;
        options.codepage = codepage;
        options.fileName = f.name;
        // Labels of other files are not gathered yet in this pass. Only its labels and errors are
        // used; the bytes are dropped.
        options.externalsUnknown = true;
        AssembleResult first = Assemble(f.source, options);
        result.errors.insert(result.errors.end(), first.errors.begin(), first.errors.end());
        // emplace keeps the first file's labels when the stem is taken, and a reference by that
        // name would be ambiguous, so this is an error.
        if (!labels.emplace(Stem(f.name), std::move(first.labels)).second)
            result.errors.push_back(f.name + ": a second entry named " + Stem(f.name));
    }
    // The second pass needs the complete label table, so it does not start after an error.
    if (!result.ok()) return result;
    for (size_t i = 0; i < files.size(); ++i) {
        const ProjectFile& f = files[i];
        AssembleOptions options;
        options.codepage = codepage;
        options.fileName = f.name;
        options.externals = &labels;
        AssembleResult r = Assemble(f.source, options);
        result.errors.insert(result.errors.end(), r.errors.begin(), r.errors.end());
        // Goes on with the next file, so one run reports the errors of them all.
        if (!r.ok()) continue;
        result.names.push_back(f.name);
        result.labels.push_back(r.labels);
        result.lines.push_back(std::move(r.lines));
        if (f.packed.empty()) {
            result.entries.push_back(std::move(r.bytes));
            continue;
        }
        // An unchanged entry keeps its packed bytes exactly; a changed one is
        // packed again the way it was stored before.
        std::optional<std::vector<uint8_t>> before = UnpackTpw(f.packed);
        // Compares unpacked content, since packing the same bytes again need not give the same
        // packed stream.
        if (before && *before == r.bytes) {
            result.entries.push_back(f.packed);
        } else if (f.packed[3] == 0) {
            // The fourth byte of the old data selects the form. Reading it requires at least four
            // packed bytes, which AssembleProjectDir ensures through IsTpwData; a direct caller of
            // AssembleProject must do the same.
            result.entries.push_back(StoreTpw(r.bytes));
            result.notes.push_back(f.name + " changed: stored in TPW again");
        } else {
            result.entries.push_back(PackTpw(r.bytes));
            result.notes.push_back(f.name + " changed: packed again");
        }
    }
    // A file that failed added no entry, so those after it would sit at the wrong index. No
    // partial list is handed out.
    if (!result.ok()) result.entries.clear();
    return result;
}

AssembledArchive AssembleProjectDir(const std::string& dir, int codepage) {
    AssembledArchive failed;
    const fs::path list = fs::path(dir) / "project.txt";
    std::optional<std::vector<uint8_t>> text = ReadFileBytes(list.string());
    if (!text) {
        failed.errors.push_back(list.string() + ": cannot read the project file");
        return failed;
    }
    std::vector<ProjectFile> files;
    std::istringstream lines(std::string(text->begin(), text->end()));
    int lineNo = 0;
    for (std::string line; std::getline(lines, line);) {
        // Counted before blank and comment lines are skipped, so messages give the line number an
        // editor shows.
        ++lineNo;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        line = line.substr(start);
        // Refuses two dots anywhere in the line, even within a file name such as "a..b.asm".
        // Subfolders are allowed.
        if (fs::path(line).is_absolute() || line.find("..") != std::string::npos) {
            failed.errors.push_back(list.string() + ":" + std::to_string(lineNo) + ": " + line +
                                    " must name a file inside the project folder");
            continue;
        }
        ProjectFile f;
        f.name = line;
        const fs::path path = fs::path(dir) / line;
        std::optional<std::vector<uint8_t>> source = ReadFileBytes(path.string());
        if (!source) {
            failed.errors.push_back(list.string() + ":" + std::to_string(lineNo) +
                                    ": cannot read " + path.string());
            continue;
        }
        f.source.assign(source->begin(), source->end());
        // Looked for in the source's own folder: "sub/entry0.asm" pairs with "sub/entry0.tpw".
        const fs::path packed = path.parent_path() / (path.stem().string() + ".tpw");
        // With an error code, exists does not throw; a failed query counts as no packed file.
        std::error_code ec;
        if (fs::exists(packed, ec)) {
            std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(packed.string());
            // A packed file that is present but unusable is an error. Ignoring it would turn the
            // entry into a raw one without notice.
            if (!bytes || !IsTpwData(*bytes)) {
                failed.errors.push_back(packed.string() + ": cannot be read or is not TPW data");
                continue;
            }
            f.packed = std::move(*bytes);
        }
        // The order of the list becomes the order of the archive's entries.
        files.push_back(std::move(f));
    }
    if (!failed.ok()) return failed;
    return AssembleProject(files, codepage);
}
