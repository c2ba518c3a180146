// sciasm: assembles script source into block bytes, and back.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/shared/program_version.h"
#include "tools/lib/archive_project.h"
#include "tools/lib/archive_reader.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/assembler.h"
#include "tools/lib/disassembler.h"
#include "tools/lib/entry_kind.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/foreign_file.h"
#include "vm/codepage_detection.h"

namespace {

// main prints this on -h and --help to standard output, while Usage only points to it. The exit
// codes promised here, 1 for a failure and 2 for a usage error, are plain numbers in the returns
// below, so text and returns have to change together.
constexpr const char* kUsage =
    "usage: sciasm [options] IN.asm [-o OUT.bin]\n"
    "       sciasm -d [options] IN.bin [-o OUT.asm]\n"
    "       sciasm -d [options] ARC --project DIR\n"
    "       sciasm [options] --project DIR -o ARC\n"
    "\n"
    "Assembles a script written as opcode names and operands into the bytes of\n"
    "one data block, or (-d) turns a block back into that text. With --project\n"
    "a whole script archive becomes a folder of sources (one per entry, every\n"
    "code address a label, project.txt listing them in archive order) and the\n"
    "folder becomes the same archive again. The syntax is described in\n"
    "sciasm(1) and in the sciasm.md guide; every command, with its operands,\n"
    "in vomarin-commands(7).\n"
    "\n"
    "options:\n"
    "  -o FILE          output file; '-' writes to standard output. Default when\n"
    "                   assembling: IN with its extension replaced by .bin (standard\n"
    "                   output when IN is '-'); when disassembling: standard output.\n"
    "                   A link is written through to its file, a device or FIFO in\n"
    "                   place; a regular file is replaced whole or not at all\n"
    "  -d, --disassemble\n"
    "                   disassemble IN.bin instead of assembling\n"
    "  --codepage N     code page of the game's texts: 936 (GBK) or 932\n"
    "                   (Shift-JIS). Source texts are UTF-8 and are converted to\n"
    "                   it; a character it lacks is an error. Without it the code\n"
    "                   page is chosen as the engine chooses it: from the texts of\n"
    "                   the blocks read, or of the blocks the source gives in each\n"
    "                   code page (936 when they do not tell); the choice is said\n"
    "                   on standard error when it matters\n"
    "  --offsets        with -d: end every line with a comment giving its offset\n"
    "  --project DIR    with -d: disassemble the archive IN into the project folder\n"
    "                   DIR (its warnings on standard error); without -d: assemble\n"
    "                   the project in DIR into the archive given by -o\n"
    "  -h, --help       show this text and exit\n"
    "  --version        show the version and exit\n"
    "\n"
    "IN may be '-' for standard input. Errors name the file and line; the exit\n"
    "code is then 1 and no output is written. Usage errors exit with 2.\n";

// Whether the bytes hold anything but ASCII: only then does the code page matter.
bool HasHighByte(const std::string& bytes) {
    // The cast matters where plain char is signed: there a byte such as 0x81 is negative and would
    // never compare as 0x80 or more.
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    // Empty input ends here too, so it counts as ASCII.
    return false;
}

// Hands back the exit code as well as printing, so a caller can write `return Usage(...)`. The
// text goes to standard error and stays out of a block or source written to standard output.
int Usage(const std::string& problem) {
    std::fprintf(stderr, "sciasm: %s\n(sciasm --help lists the options)\n", problem.c_str());
    return 2;
}

// The bytes are taken over one for one, without conversion, so NUL bytes survive for NotSource to
// find. An empty string in the result is an input of no bytes; only nullopt means that reading
// failed, with the reason in `error`.
std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(path, error);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

// Takes a plain pointer and a size so that the text of a disassembly and the bytes of a block go
// the same way. The size has to be given because a block may hold NUL bytes. The data is only
// viewed here and must stay alive until the call returns.
bool WriteFile(const std::string& path, const void* data, size_t size, std::string& error) {
    return WriteFileBytes(path, std::span(static_cast<const uint8_t*>(data), size), error);
}

// Used only when assembling a single source without -o: "scripts/intro.asm" gives
// "scripts/intro.bin", and standard input is answered on standard output.
std::string DefaultOutput(const std::string& in) {
    if (in == "-") return "-";
    size_t slash = in.find_last_of('/');
    size_t dot = in.find_last_of('.');
    // A dot counts only behind the last slash. In "v1.2/intro" the dot is at 2 and the slash at 4,
    // so the name has no extension and becomes "v1.2/intro.bin" rather than "v1.bin".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return in.substr(0, dot) + ".bin";
    // No extension to replace, so .bin is added to the whole name.
    return in + ".bin";
}

// Why bytes cannot be a script block as the engine runs it; none when they can.
std::optional<std::string> WrongKind(const std::string& bytes) {
    // A view of the caller's string, not a copy, so it must not outlive `bytes`.
    auto b = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Files of other formats are asked about first, so that they are named for what they are
    // before the entry kinds are tried. Each answer starts with "is" because main prints the
    // input's name in front of it.
    if (std::optional<std::string> file = DescribeForeignFile(b, "a script block"))
        return "is " + *file;
    // Only packed entries, images and sounds are refused below. Every other kind passes, so a
    // block that KindOfEntry cannot place among these three is still disassembled.
    EntryKind kind = KindOfEntry(b);
    // Kept apart from images and sounds because the entry may still be a script once it is
    // unpacked.
    if (kind == EntryKind::Packed)
        return "is " + DescribeEntry(b) + ": unpack it first (sciarc extract --unpack)";
    if (kind == EntryKind::Image || kind == EntryKind::Sound)
        return "is " + DescribeEntry(b) + ", not a script: " + AdviceFor(b);
    return std::nullopt;
}

// Why bytes cannot be assembler source (a picture, an archive, a block); none
// when they may be. Source is text: a NUL byte never belongs in it.
std::optional<std::string> NotSource(const std::string& bytes) {
    auto b = std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    // Comes before the NUL test, so a recognised binary file is named by its format and not merely
    // as something that holds NUL bytes.
    if (std::optional<std::string> file = DescribeForeignFile(b, "assembler source"))
        return "is " + *file;
    // A single NUL anywhere is enough to refuse the input, since a block passed without -d is the
    // likely slip and the message points to -d.
    if (bytes.find('\0') != std::string::npos)
        return "is " + DescribeEntry(b) +
               " (it holds NUL bytes), not assembler source: sciasm -d disassembles a block";
    return std::nullopt;
}

int DisassembleProject(const std::string& archive, const std::string& dir, int codepage) {
    // main passes the input name on as it stands; it is empty when the command line gave none.
    if (archive.empty()) return Usage("-d --project needs the archive to disassemble");
    std::string error;
    auto entries = ReadArchiveEntries(archive, error);
    if (!entries) {
        std::fprintf(stderr, "sciasm: %s\n", error.c_str());
        return 1;
    }
    // Stays empty when --codepage was given, and then nothing is said about a choice at the end.
    std::string note;
    if (!codepage) {
        std::vector<std::vector<uint8_t>> loaded;
        // The choice is made from the entries in their loaded form, while DisassembleArchive below
        // gets them as ReadArchiveEntries returned them. The two lists must not be swapped.
        for (const auto& e : *entries) loaded.push_back(LoadedEntry(e));
        codepage =
            ChooseArchiveCodepage(loaded, std::filesystem::path(archive).filename().string(), note);
    }
    ProjectOptions options;
    options.codepage = codepage;
    DisassembledArchive project = DisassembleArchive(*entries, options);
    // The debugger checks a project against the game's archive by this.
    if (archive != "-")
        if (std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(archive))
            project.archiveHash = ArchiveHash(*bytes);
    // Printed before the project is written, so the warnings are seen even when writing fails.
    for (const std::string& w : project.warnings)
        std::fprintf(stderr, "sciasm: warning: %s\n", w.c_str());
    if (!WriteProject(dir, project, error)) {
        std::fprintf(stderr, "sciasm: %s\n", error.c_str());
        return 1;
    }
    // Said only after the folder has been written, so a failed run does not also report a code
    // page.
    if (!note.empty()) std::fprintf(stderr, "sciasm: %s\n", note.c_str());
    return 0;
}

int AssembleProject(const std::string& dir, const std::string& archive, int codepage) {
    if (archive.empty()) return Usage("--project DIR needs -o ARC");
    std::string note;
    AssembledArchive result;
    // A given code page needs one assembly. Without it the project is assembled in both code pages
    // and one of the two results is kept.
    if (codepage) {
        result = AssembleProjectDir(dir, codepage);
    } else {
        // The sources are UTF-8: the blocks they give in each code page say
        // which one the game is written in, as the engine would judge them.
        AssembledArchive japanese = AssembleProjectDir(dir, 932);
        // The 936 result is the standing choice. When neither assembly succeeds, it is its errors
        // that are printed, so the same mistake is not listed twice.
        result = AssembleProjectDir(dir, 936);
        // Brings the entries into the form that ChooseArchiveCodepage judges, the same as for an
        // archive read from disk.
        auto loaded = [](const AssembledArchive& a) {
            std::vector<std::vector<uint8_t>> blocks;
            for (const auto& e : a.entries) blocks.push_back(LoadedEntry(e));
            return blocks;
        };
        const std::string name = std::filesystem::path(archive).filename().string();
        std::string japaneseNote;
        // Equal blocks mean that the code page made no difference, so 936 stands and no note is
        // made. The judgement runs last, only for a 932 assembly that succeeded and differs.
        // Whether 936 succeeded is not asked here, so sources that only 932 can hold may still be
        // taken.
        if (japanese.ok() && loaded(japanese) != loaded(result) &&
            ChooseArchiveCodepage(loaded(japanese), name, japaneseNote) == 932) {
            result = std::move(japanese);
            note = japaneseNote;
        } else if (result.ok() && loaded(japanese) != loaded(result)) {
            // Called for its note alone: the 936 result is already in place, and the blocks
            // differ, so the choice is worth telling.
            ChooseArchiveCodepage(loaded(result), name, note);
        }
    }
    for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
    // Leaves before WriteArchive, so an archive already at that path is untouched when a source
    // has errors.
    if (!result.ok()) return 1;
    for (const std::string& n : result.notes) std::fprintf(stderr, "sciasm: %s\n", n.c_str());
    std::string error;
    if (!WriteArchive(archive, result.entries, error)) {
        std::fprintf(stderr, "sciasm: %s\n", error.c_str());
        return 1;
    }
    if (!note.empty()) std::fprintf(stderr, "sciasm: %s\n", note.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool disassemble = false;
    bool offsets = false;
    int codepage = 0;  // 0: chosen as the engine chooses it
    // An empty string stands for "not given" in all three, and the checks after the loop rely on
    // that.
    std::string input, output, project;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Acted on as soon as the loop reaches it, so a wrong option standing earlier is reported
        // first: `sciasm --bogus --help` exits with 2.
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts(VersionLine("sciasm").c_str());
            return 0;
        } else if (a == "-d" || a == "--disassemble") {
            disassemble = true;
        } else if (a == "--offsets") {
            offsets = true;
        } else if (a == "-o" || a == "--codepage" || a == "--project") {
            if (i + 1 >= argc) return Usage(a + " needs a value");
            // The next argument is taken as the value whatever it looks like. That lets `-o -`
            // name standard output instead of having '-' read as the input.
            std::string v = argv[++i];
            if (a == "-o") {
                output = v;
            } else if (a == "--project") {
                project = v;
            } else if (v == "936" || v == "932") {
                // std::stoi cannot throw here, because the string has just been compared with the
                // two numbers.
                codepage = std::stoi(v);
            } else {
                return Usage("code page " + v + " is not supported (936 or 932)");
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (input.empty()) {
            input = a;
        } else {
            return Usage("more than one input file: " + input + " and " + a);
        }
    }
    if (project == "-") return Usage("--project takes a folder; '-' cannot be one");
    // The project modes are settled before the single-file checks because the names change their
    // roles: with -d the input is the archive, and when assembling the archive is the -o name and
    // an input is refused.
    if (!project.empty() && disassemble) return DisassembleProject(input, project, codepage);
    if (!project.empty()) {
        if (!input.empty()) return Usage("--project DIR takes no input file besides the folder");
        return AssembleProject(project, output, codepage);
    }
    if (input.empty()) return Usage("no input file");

    std::string error;
    std::optional<std::string> data = ReadFile(input, error);
    if (!data) {
        std::fprintf(stderr, "sciasm: %s\n", error.c_str());
        return 1;
    }

    if (disassemble) {
        // Checked before the code page is chosen and before anything is written, so a wrong file
        // ends in one line and no output.
        if (std::optional<std::string> kind = WrongKind(*data)) {
            std::fprintf(stderr, "sciasm: %s %s\n", input == "-" ? "standard input" : input.c_str(),
                         kind->c_str());
            return 1;
        }
        // Points into `data`, which therefore has to stay unchanged until the disassembly is done.
        std::span<const uint8_t> block(reinterpret_cast<const uint8_t*>(data->data()),
                                       data->size());
        std::string note;
        if (!codepage) {
            // The chooser judges a list of blocks, so the single block is wrapped as a list of
            // one.
            const std::vector<std::vector<uint8_t>> blocks{{block.begin(), block.end()}};
            codepage = ChooseArchiveCodepage(blocks, input == "-" ? "standard input" : input, note);
        }
        DisassembleOptions options;
        options.codepage = codepage;
        options.offsets = offsets;
        std::string text = Disassemble(block, options);
        // Text goes to standard output by default; assembling instead derives a file name from the
        // input.
        if (output.empty()) output = "-";
        if (!WriteFile(output, text.data(), text.size(), error)) {
            std::fprintf(stderr, "sciasm: %s\n", error.c_str());
            return 1;
        }
        // In a block of ASCII only, both code pages read the same, so the note would say nothing
        // of use.
        if (!note.empty() && HasHighByte(*data)) std::fprintf(stderr, "sciasm: %s\n", note.c_str());
        return 0;
    }

    if (std::optional<std::string> kind = NotSource(*data)) {
        std::fprintf(stderr, "sciasm: %s %s\n", input == "-" ? "standard input" : input.c_str(),
                     kind->c_str());
        return 1;
    }
    AssembleOptions options;
    // Gives the assembler a name for the source, so that its errors can name file and line.
    options.fileName = input;
    std::string note;
    AssembleResult result;
    if (codepage) {
        options.codepage = codepage;
        result = Assemble(*data, options);
    } else {
        // As for a project: the code page whose block the engine would judge Japanese, or 936.
        options.codepage = 932;
        AssembleResult japanese = Assemble(*data, options);
        options.codepage = 936;
        result = Assemble(*data, options);
        const std::string name = input == "-" ? "standard input" : input;
        std::string japaneseNote;
        // The same rule as in AssembleProject, on raw block bytes: 932 is taken only when it
        // assembled, differs from the 936 bytes and is judged to be 932. A source of pure ASCII
        // that gives the same bytes twice stays at 936 without a note.
        if (japanese.ok() && japanese.bytes != result.bytes &&
            ChooseArchiveCodepage(std::vector<std::vector<uint8_t>>{japanese.bytes}, name,
                                  japaneseNote) == 932) {
            result = std::move(japanese);
            note = japaneseNote;
        } else if (result.ok() && japanese.bytes != result.bytes) {
            ChooseArchiveCodepage(std::vector<std::vector<uint8_t>>{result.bytes}, name, note);
        }
    }
    // Errors end the run before an output name is even derived, so an older .bin beside the source
    // stays as it was.
    if (!result.ok()) {
        for (const std::string& e : result.errors) std::fprintf(stderr, "%s\n", e.c_str());
        return 1;
    }
    if (output.empty()) output = DefaultOutput(input);
    if (!WriteFile(output, result.bytes.data(), result.bytes.size(), error)) {
        std::fprintf(stderr, "sciasm: %s\n", error.c_str());
        return 1;
    }
    if (!note.empty()) std::fprintf(stderr, "sciasm: %s\n", note.c_str());
    return 0;
}
