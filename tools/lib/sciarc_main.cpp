/*
 * Builds, lists and unpacks archive files from the command line, and passes web manifest requests
 * on to their writer. RunSciarc picks the command from the first argument, lets Split sort the
 * rest into names and options, and hands the result to Create, List or Extract. Each command
 * checks its own options and names before it touches a file, so usage errors (2) come ahead of
 * file errors (1). List and Extract share OpenArchive, EntryCount and EntryFault, and carry on
 * past a damaged entry while remembering exit code 1. Extract and ReadManifest must agree on the
 * manifest's line format, since one writes what the other reads.
 */
#include "tools/lib/sciarc_main.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>

#include "platform/shared/host_files.h"
#include "platform/shared/output_file.h"
#include "platform/shared/program_version.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/entry_kind.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/tpw_pack.h"
#include "tools/lib/web_manifest.h"
#include "vm/archive.h"
#include "vm/tpw.h"

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  sciarc create [--pack] OUT.arc ENTRY...\n"
    "  sciarc create --manifest DIR/manifest.txt OUT.arc\n"
    "      Writes the archive OUT.arc with the files ENTRY... as its entries 0, 1, ...\n"
    "      in the order given (no entries gives an empty archive).\n"
    "      --pack   store each entry in the TPW packed format (or TPW stored when\n"
    "               packing would not make it smaller); an entry that already is\n"
    "               TPW data is kept as it is. Script, data and image entries may be\n"
    "               packed; sound entries must not be (the engine reads them raw).\n"
    "      --manifest FILE   the entries are the files FILE lists, one a line,\n"
    "               relative to FILE's folder (as sciarc extract --by-kind writes\n"
    "               it); a line NAME pack packs that entry.\n"
    "  sciarc list ARC\n"
    "      One line per entry: index, offset, size in the archive, kind (packed,\n"
    "      stored = TPW without packing, raw) and unpacked size.\n"
    "  sciarc extract [--unpack] [--by-kind] ARC DIR\n"
    "      Writes every entry to DIR (created when missing) as NNNN.bin, numbered\n"
    "      so that `sciarc create OUT.arc DIR/*` rebuilds the same archive.\n"
    "      --unpack   write TPW entries unpacked, as the engine loads them.\n"
    "      --by-kind  name each entry by what it holds (NNNN.bmp image, .snd sound,\n"
    "               .sci script, .tpw still packed, .bin anything else) and write\n"
    "               DIR/manifest.txt, which sciarc create --manifest reads back\n"
    "               into the same archive.\n"
    "  sciarc manifest GAME [OUT.json]\n"
    "      Writes the web player's manifest of the game folder GAME (or of the\n"
    "      folder of the .ini GAME names): {\"files\": [...]}, every file below\n"
    "      it by its path, sorted, hidden files left out, and \"folders\": [...],\n"
    "      every folder below it (empty ones too). OUT.json defaults to\n"
    "      GAME/manifest.json; the page reads it from there (?game=URL).\n"
    "  sciarc --help, sciarc --version\n"
    "      This text; the version.\n"
    "OUT.arc and OUT.json may be '-' for standard output and one ENTRY '-' for\n"
    "standard input. An output that is a link is written through to its file,\n"
    "a device or FIFO in place; a regular file is replaced whole or not at all;\n"
    "an output's folder must exist (extract's DIR itself is made).\n"
    "Exit code: 0 on success, 1 when a file cannot be read or written or an\n"
    "archive is damaged, 2 for a usage error.\n";

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
               std::string& error) {
    return WriteFileBytes(path.string(), bytes, error);
}

// Four bytes are required although three are compared: KindOf reads b[3] right after this test
// without a size check of its own.
bool IsTpw(std::span<const uint8_t> b) {
    return b.size() >= 4 && b[0] == 'T' && b[1] == 'P' && b[2] == 'W';
}

// Options come first or anywhere among the names; "--" ends them.
struct Parsed {
    std::vector<std::string> names;
    // One string per option, its value joined on: "--manifest=FILE".
    std::vector<std::string> options;
};
// Sorts args[from] onwards without judging any option; the commands refuse what they don't know.
// For example, "--manifest m.txt out.arc" gives the option "--manifest=m.txt" and the name
// "out.arc". The word after --manifest is taken as its value even when it starts with a dash. With
// no word after it, "--manifest" stays bare, which Create reports as unknown.
Parsed Split(const std::vector<std::string>& args, size_t from) {
    Parsed p;
    bool optionsDone = false;
    for (size_t i = from; i < args.size(); ++i) {
        if (!optionsDone && args[i] == "--")
            optionsDone = true;
        else if (!optionsDone && args[i] == "--manifest" && i + 1 < args.size())
            p.options.push_back("--manifest=" + args[++i]);
        else if (!optionsDone && args[i].size() > 1 && args[i][0] == '-')  // "-" is a name
            p.options.push_back(args[i]);
        else
            p.names.push_back(args[i]);
    }
    return p;
}

// One entry for Create to read, whether it came from a manifest or from the command line.
struct ManifestLine {
    std::string file;
    bool pack = false;
};

// The manifest's entries, their names made relative to its folder; none with
// the fault in `error`.
std::optional<std::vector<ManifestLine>> ReadManifest(const std::string& path, std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, error);
    if (!bytes) return std::nullopt;
    // Names are relative to the manifest's folder ("./-" is a file, not stdin).
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // A manifest given as plain "manifest.txt" has an empty parent folder, and joining "-" to that
    // would leave a bare "-".
    if (dir.empty()) dir = ".";
    std::vector<ManifestLine> lines;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        // Blank and comment lines count too, so the number in the message matches what an editor
        // shows.
        ++n;
        // Must come before the test for an empty line, or a blank line ending in CR LF would be
        // taken as an entry.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        ManifestLine m;
        std::string flag, extra;
        // Splits at white space, so a listed name cannot contain a space. Words that are absent
        // leave their strings empty: "0003.bmp pack" fills file and flag, and anything in extra
        // makes the line invalid. Two dots in a row are refused anywhere in the name, not just as
        // a path step.
        words >> m.file >> flag >> extra;
        if ((!flag.empty() && flag != "pack") || !extra.empty() ||
            std::filesystem::path(m.file).is_absolute() || m.file.find("..") != std::string::npos) {
            error = path + ":" + std::to_string(n) +
                    ": expected a file name inside the folder "
                    "and at most the word pack";
            return std::nullopt;
        }
        m.pack = flag == "pack";
        m.file = (dir / m.file).string();
        lines.push_back(std::move(m));
    }
    return lines;
}

// Gathers the inputs, reads and packs them all in memory, and only then calls WriteArchive, so an
// input that cannot be read ends the command before any output is begun.
int Create(const Parsed& p, std::ostream& err) {
    bool pack = false;
    std::string manifest;
    for (const std::string& o : p.options) {
        if (o == "--pack") {
            pack = true;
        } else if (o.rfind("--manifest=", 0) == 0) {
            // 11 is the length of "--manifest=".
            manifest = o.substr(11);
        } else {
            err << "sciarc create: unknown option " << o << "\n" << kUsage;
            return 2;
        }
    }
    if (p.names.empty()) {
        err << "sciarc create: no archive name\n" << kUsage;
        return 2;
    }
    std::vector<ManifestLine> inputs;
    if (!manifest.empty()) {
        if (p.names.size() != 1) {
            err << "sciarc create: --manifest takes the entries from the manifest only\n";
            return 2;
        }
        std::string error;
        auto lines = ReadManifest(manifest, error);
        if (!lines) {
            err << "sciarc create: " << error << "\n";
            return 1;
        }
        inputs = std::move(*lines);
    }
    // names[0] is the archive, so the entries start at 1. After a manifest there is just that one
    // name and the loop adds nothing; packing then follows each manifest line, not --pack.
    for (size_t i = 1; i < p.names.size(); ++i) inputs.push_back({p.names[i], pack});
    // Counted from the second name on, because "-" as the first means standard output. Standard
    // input can be read to its end just once, so a second "-" would have nothing left.
    if (std::count(p.names.begin() + 1, p.names.end(), "-") > 1) {
        err << "sciarc create: standard input ('-') can be one entry only\n";
        return 2;
    }
    std::vector<std::vector<uint8_t>> entries;
    for (const ManifestLine& input : inputs) {
        std::string error;
        std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(input.file, error);
        if (!bytes) {
            err << "sciarc create: " << error << "\n";
            return 1;
        }
        // Data that already is TPW goes in unchanged, so it is never packed a second time.
        if (input.pack && !IsTpw(*bytes)) {
            uint16_t stride = BmpRowStride(*bytes);
            std::vector<uint16_t> extra;
            // A stride of 0 is not handed to the packer; the list then stays empty.
            if (stride != 0) extra.push_back(stride);
            *bytes = PackTpw(*bytes, extra);
        }
        entries.push_back(std::move(*bytes));
    }
    std::string error;
    if (!WriteArchive(p.names[0], entries, error)) {
        err << "sciarc create: " << error << "\n";
        return 1;
    }
    return 0;
}

bool OpenArchive(Archive& archive, const std::string& path, const char* command,
                 std::ostream& err) {
    if (archive.Open(OpenFileForReading(path))) return true;
    err << "sciarc " << command << ": " << path << " cannot be read or is not an archive\n";
    return false;
}

// What an entry holds and how large it is once loaded.
struct EntryKind {
    const char* name;
    uint64_t unpacked;
};
// Reads the header only and unpacks nothing. With a fourth byte of 0 the size is what follows the
// 4-byte header: 14 bytes in all give 10. Otherwise bytes 4 to 7 hold it, lowest byte first: 00 10
// 00 00 is 4096. A packed entry too short for that field reports 0. The casts come before the
// shifts because a byte of 0x80 or more shifted by 24 would not fit an int.
EntryKind KindOf(std::span<const uint8_t> b) {
    if (!IsTpw(b)) return {"raw", b.size()};
    if (b[3] == 0) return {"stored", b.size() - 4};
    if (b.size() < 8) return {"packed", 0};
    return {"packed",
            uint64_t(b[4]) | uint64_t(b[5]) << 8 | uint64_t(b[6]) << 16 | uint64_t(b[7]) << 24};
}

// Describes why entry i cannot be read, for a damaged archive.
std::string EntryFault(const Archive& a, uint32_t i) {
    // Meant to be asked after ReadEntry has failed; for a sound entry it would still name a fault.
    if (a.EntrySize(i) < 0) return "ends before it starts (offsets decrease)";
    return "reaches past the end of the file";
}

// Offsets mark the borders between entries, so 4 offsets enclose 3 entries. The test for fewer
// than 2 keeps an offset count of 0 from wrapping round to 4294967295.
uint32_t EntryCount(const Archive& a) {
    return a.OffsetCount() < 2 ? 0 : a.OffsetCount() - 1;
}

int List(const Parsed& p, std::ostream& out, std::ostream& err) {
    if (!p.options.empty() || p.names.size() != 1) {
        err << "sciarc list: takes one archive name\n" << kUsage;
        return 2;
    }
    Archive archive;
    if (!OpenArchive(archive, p.names[0], "list", err)) return 1;
    int code = 0;
    out << "index offset size kind unpacked\n";
    for (uint32_t i = 0; i < EntryCount(archive); ++i) {
        std::vector<uint8_t> bytes;
        int64_t size = archive.EntrySize(i);
        // An entry of size 0 is not read at all: its bytes stay empty and it is listed as raw with
        // 0 bytes. A negative size does go to ReadEntry.
        if (size != 0 && !archive.ReadEntry(i, bytes)) {
            out << i << " " << archive.Offset(i) << " " << size << " damaged -\n";
            err << "sciarc list: entry " << i << " " << EntryFault(archive, i) << "\n";
            code = 1;
            continue;
        }
        EntryKind kind = KindOf(bytes);
        out << i << " " << archive.Offset(i) << " " << size << " " << kind.name << " "
            << kind.unpacked << "\n";
    }
    return code;
}

int Extract(const Parsed& p, std::ostream& err) {
    bool unpack = false, byKind = false;
    for (const std::string& o : p.options) {
        if (o == "--unpack") {
            unpack = true;
        } else if (o == "--by-kind") {
            byKind = true;
        } else {
            err << "sciarc extract: unknown option " << o << "\n" << kUsage;
            return 2;
        }
    }
    if (p.names.size() != 2) {
        err << "sciarc extract: takes an archive and a folder\n" << kUsage;
        return 2;
    }
    if (p.names[1] == "-") {
        err << "sciarc extract: DIR is a folder; '-' (standard output) cannot be one\n";
        return 2;
    }
    Archive archive;
    // Opened before the folder is made, so a wrong archive name leaves no new folder behind.
    if (!OpenArchive(archive, p.names[0], "extract", err)) return 1;
    namespace fs = std::filesystem;
    const fs::path dir(p.names[1]);
    std::string error;
    if (!MakeOutputFolder(p.names[1], error)) {
        err << "sciarc extract: " << error << "\n";
        return 1;
    }
    const uint32_t count = EntryCount(archive);
    // Fixed-width numbers sort in entry order, so a glob of the folder rebuilds it.
    int width = 4;
    // One more digit for each power of ten from 10000 on: 9999 entries keep width 4, 10000 get 5,
    // 100000 get 6.
    for (uint32_t n = count; n >= 10000; n /= 10) ++width;
    int code = 0;
    std::string manifest = "# The entries of " +
                           std::filesystem::path(p.names[0]).filename().string() +
                           " in archive order; sciarc create --manifest reads it back.\n";
    for (uint32_t i = 0; i < count; ++i) {
        std::vector<uint8_t> bytes;
        // A damaged entry gets neither a file nor a manifest line. Later entries keep their own
        // index in their names, which leaves a gap in the numbers.
        if (archive.EntrySize(i) != 0 && !archive.ReadEntry(i, bytes)) {
            err << "sciarc extract: entry " << i << " " << EntryFault(archive, i) << "\n";
            code = 1;
            continue;
        }
        // Noted before unpacking, which replaces the bytes and with them the TPW header.
        bool wasPacked = IsTpw(bytes);
        if (unpack) {
            TpwStatus status;
            // When nothing comes back, the entry is written as it stands in the archive. Damage is
            // tested separately below and sets the exit code without stopping the write.
            if (std::optional<std::vector<uint8_t>> unpacked = UnpackTpw(bytes, status))
                bytes = std::move(*unpacked);
            if (status.damaged) {
                err << "sciarc extract: entry " << i << " holds a damaged packed stream\n";
                code = 1;
            }
        }
        std::string name = std::to_string(i);
        // Pads with zeros on the left: 7 at width 4 becomes "0007". The comparison guards the
        // unsigned subtraction.
        name = std::string(size_t(width) > name.size() ? size_t(width) - name.size() : 0, '0') +
               name + (byKind ? ExtensionOf(KindOfEntry(bytes)) : ".bin");
        // Marks just the entries that this run unpacked, so Create packs them again. One still in
        // TPW form needs no mark, as its bytes go back unchanged.
        manifest += name + (wasPacked && !IsTpw(bytes) ? " pack\n" : "\n");
        // Unlike a damaged entry, a failed write ends the run at once, before the manifest is
        // written.
        if (!WriteFile(dir / name, bytes, error)) {
            err << "sciarc extract: " << error << "\n";
            return 1;
        }
    }
    // The text is collected in every run but saved for --by-kind alone.
    if (byKind && !WriteFile(dir / "manifest.txt",
                             std::vector<uint8_t>(manifest.begin(), manifest.end()), error)) {
        err << "sciarc extract: " << error << "\n";
        return 1;
    }
    return code;
}

}  // namespace

int RunSciarc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    const std::string& command = args[0];
    if (command == "--help" || command == "-h" || command == "help") {
        out << kUsage;
        return 0;
    }
    if (command == "--version") {
        out << VersionLine("sciarc") << "\n";
        return 0;
    }
    Parsed p = Split(args, 1);
    // Looked at before the command name is, so "sciarc list --help" prints the text instead of
    // complaining about a missing archive. After "--" the same word is an ordinary name.
    for (const std::string& o : p.options) {
        if (o == "--help" || o == "-h") {
            out << kUsage;
            return 0;
        }
    }
    if (command == "create") return Create(p, err);
    if (command == "list") return List(p, out, err);
    if (command == "extract") return Extract(p, err);
    if (command == "manifest") {
        if (!p.options.empty() || p.names.empty() || p.names.size() > 2) {
            err << "sciarc manifest: takes a game folder and at most an output file\n" << kUsage;
            return 2;
        }
        // An empty second argument stands for no OUT.json given.
        return WriteWebManifest(p.names[0], p.names.size() > 1 ? p.names[1] : "", err);
    }
    err << "sciarc: unknown command " << command << "\n" << kUsage;
    return 2;
}
