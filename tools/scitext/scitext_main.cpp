#include "tools/scitext/scitext_main.h"

#include <filesystem>
#include <map>
#include <optional>

#include "platform/shared/codepage.h"
#include "platform/shared/fonts_freetype.h"
#include "platform/shared/program_version.h"
#include "script/game_location.h"
#include "tools/lib/archive_project.h"
#include "tools/lib/archive_reader.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/command_decoder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/flow_analysis.h"
#include "tools/lib/game_copy.h"
#include "tools/lib/player_texts.h"
#include "tools/lib/po_file.h"
#include "tools/lib/text_fit.h"
#include "vm/operands.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  scitext export [--codepage N] GAME OUT.po\n"
    "      Writes every text a player reads (messages, texts put into string\n"
    "      variables, message boxes, the window title) as a gettext PO file in\n"
    "      UTF-8: msgctxt is the script position (entry:offset:operand), msgid\n"
    "      the text. An OUT name ending in .csv writes the same texts as CSV\n"
    "      (context, command, original, translation) for spreadsheets.\n"
    "  scitext import [--codepage N] [--target-codepage N] GAME IN.po OUTDIR\n"
    "      Writes a copy of the game folder into OUTDIR whose script archive\n"
    "      carries the msgstr texts, every offset relocated. An empty or fuzzy\n"
    "      msgstr keeps the original text. Characters the target code page\n"
    "      lacks, lines wider than the bitmap leaves them (measured with the font\n"
    "      slot and the engine's glyph source) and entries that name no text\n"
    "      of the game are reported with their PO line and script position.\n"
    "  GAME is a game folder holding one .ini, or the .ini itself.\n"
    "  --codepage N          the game's code page, 936 (default) or 932\n"
    "  --target-codepage N   import: the code page the new texts are written in\n"
    "                        (default: the game's); texts left untranslated are\n"
    "                        converted to it too\n"
    "  OUT.po may be '-' for standard output (PO), IN.po '-' for standard input;\n"
    "  outputs follow the tools' rules (sciarc --help). --version: the version.\n"
    "Exit code: 0 on success (reports included), 1 when a file cannot be read\n"
    "or written or is of the wrong kind, 2 for a usage error.\n";

struct Game {
    fs::path folder;
    std::string archiveName;
    std::vector<std::vector<uint8_t>> stored;
    std::vector<std::vector<uint8_t>> loaded;
    ArchiveFlow flow;
    std::vector<PlayerText> texts;
};

std::optional<Game> OpenGame(const std::string& arg, std::ostream& err) {
    std::string error;
    std::optional<GameLocation> where = LocateGame("", arg, error);
    if (!where) {
        err << "scitext: " << error << "\n";
        return std::nullopt;
    }
    std::optional<std::vector<uint8_t>> ini = ReadFileBytes(where->iniPath);
    if (!ini || ini->empty()) {
        err << "scitext: " << where->iniPath << " cannot be read or is empty\n";
        return std::nullopt;
    }
    std::string first(ini->begin(), ini->end());
    first = first.substr(0, first.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    Game game;
    game.folder = where->baseDirectory;
    game.archiveName = first;
    if (first.empty() || fs::path(first).is_absolute() || first.find("..") != std::string::npos) {
        err << "scitext: " << where->iniPath
            << ": the first line must name the script archive inside the game folder\n";
        return std::nullopt;
    }
    auto entries = ReadArchiveEntries((game.folder / first).string(), error);
    if (!entries) {
        err << "scitext: " << error << "\n";
        return std::nullopt;
    }
    game.stored = std::move(*entries);
    for (const auto& e : game.stored) game.loaded.push_back(LoadedEntry(e));
    game.flow = AnalyseFlow(game.loaded);
    game.texts = FindPlayerTexts(game.loaded, game.flow);
    return game;
}

std::string Describe(const PlayerText& t) {
    std::string d = t.commandName;
    if (t.variable) d += " into " + FormatWord(t.variable, false);
    return d;
}

bool ParseCodepage(const std::string& v, int& out) {
    if (v != "936" && v != "932") return false;
    out = std::stoi(v);
    return true;
}

// One field of RFC 4180 CSV: quoted, with quotes doubled.
std::string CsvField(const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The texts as a spreadsheet takes them: context, original, translation.
std::string WriteCsv(const std::vector<PoEntry>& entries) {
    std::string out = "context,command,original,translation\r\n";
    for (const PoEntry& e : entries)
        out += CsvField(e.context) + "," + CsvField(e.comments.empty() ? "" : e.comments[0]) + "," +
               CsvField(e.id) + "," + CsvField(e.str) + "\r\n";
    return out;
}

int Export(const std::vector<std::string>& names, int codepage, std::ostream& err) {
    if (names.size() != 2) {
        err << "scitext export: takes GAME and OUT.po\n" << kUsage;
        return 2;
    }
    std::optional<Game> game = OpenGame(names[0], err);
    if (!game) return 1;
    for (const FlowWarning& w : game->flow.warnings)
        err << "scitext: warning: entry" << w.entry << ": " << w.text << "\n";
    std::vector<PoEntry> entries;
    for (const PlayerText& t : game->texts) {
        PoEntry e;
        e.comments.push_back(Describe(t));
        e.context = TextContext(t);
        e.id = ToUtf8(t.bytes, codepage);
        entries.push_back(std::move(e));
    }
    const bool csv = fs::path(names[1]).extension() == ".csv";
    std::string po =
        csv ? WriteCsv(entries) : WritePo(entries, fs::path(game->archiveName).filename().string());
    std::string error;
    if (!WriteFileBytes(names[1], std::vector<uint8_t>(po.begin(), po.end()), error)) {
        err << "scitext: " << error << "\n";
        return 1;
    }
    return 0;
}

// The text in the code page, or the first character it lacks.
struct Encoded {
    std::string bytes;
    std::string missing;  // "U+00E9 "é"" when a character cannot be encoded
};
Encoded Encode(const std::string& utf8, int codepage) {
    Encoded out;
    for (size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (i + n > utf8.size()) n = utf8.size() - i;
        std::string ch = utf8.substr(i, n);
        i += n;
        if (b < 0x80) {
            out.bytes += ch;
            continue;
        }
        std::string coded = FromUtf8(ch, codepage);
        if (coded.empty() || coded == "?") {
            out.missing = "\"" + ch + "\"";
            return out;
        }
        out.bytes += coded;
    }
    return out;
}

int Import(const std::vector<std::string>& names, int codepage, int target,
           const std::string& executablePath, std::ostream& err) {
    if (names.size() != 3) {
        err << "scitext import: takes GAME, IN.po and OUTDIR\n" << kUsage;
        return 2;
    }
    const std::string& poName = names[1];
    std::string error;
    std::optional<std::vector<uint8_t>> poBytes = ReadFileBytes(poName, error);
    if (!poBytes) {
        err << "scitext: " << error << "\n";
        return 1;
    }
    std::vector<PoEntry> entries;
    if (!ParsePo(std::string(poBytes->begin(), poBytes->end()), entries, error)) {
        err << "scitext: " << poName << " is not a PO file: " << error << "\n";
        return 1;
    }
    std::optional<Game> game = OpenGame(names[0], err);
    if (!game) return 1;
    std::error_code ec;
    if (fs::exists(names[2], ec) && fs::equivalent(names[2], game->folder, ec)) {
        err << "scitext: OUTDIR must not be the game folder itself\n";
        return 1;
    }

    std::map<std::string, const PlayerText*> byContext;
    for (const PlayerText& t : game->texts) byContext[TextContext(t)] = &t;
    TextPlaces places(game->loaded, game->flow);
    FreeTypeFonts fonts({"", FreeTypeFonts::DefaultSubstituteFiles(executablePath)});
    TextReplacements replacements;
    int reports = 0;
    auto report = [&](int line, const std::string& context, const std::string& what) {
        err << poName << ":" << line << ": " << context << ": " << what << "\n";
        ++reports;
    };
    std::map<std::string, bool> translated;
    for (const PoEntry& e : entries) {
        auto it = byContext.find(e.context);
        if (it == byContext.end()) {
            report(e.line, e.context, "names no text of this game: ignored");
            continue;
        }
        const PlayerText& t = *it->second;
        if (e.id != ToUtf8(t.bytes, codepage)) {
            report(e.line, e.context,
                   "the game's text there is not this msgid (a PO of another version?): ignored");
            continue;
        }
        if (e.str.empty() || e.fuzzy) continue;
        Encoded coded = Encode(e.str, target);
        if (!coded.missing.empty()) {
            report(e.line, e.context,
                   "the character " + coded.missing + " is not in code page " +
                       std::to_string(target) + ": the original text is kept");
            continue;
        }
        if (coded.bytes.find('\0') != std::string::npos) {
            report(e.line, e.context, "holds a NUL: the original text is kept");
            continue;
        }
        auto first = static_cast<unsigned char>(coded.bytes[0]);
        if (t.inlineShowText && (first < 0x20 || first > 0xEA)) {
            report(e.line, e.context,
                   "a shown text must begin with a byte 0x20-0xEA (the engine would read it as "
                   "an operand): the original text is kept");
            continue;
        }
        if (t.variable && coded.bytes.size() > size_t(kStringLimit))
            report(e.line, e.context,
                   "is " + std::to_string(coded.bytes.size()) +
                       " bytes long; a string variable "
                       "holds " +
                       std::to_string(kStringLimit));
        if (std::optional<TextPlace> place = places.PlaceOf(t)) {
            place->font.charset = target == 932 ? 128 : 134;
            std::optional<int> wide = WidestLine(fonts, place->font, coded.bytes);
            if (wide && *wide > place->width)
                report(e.line, e.context,
                       "a line is " + std::to_string(*wide) + " pixels wide; " +
                           std::to_string(place->width) + " fit from the pen to the edge");
        }
        replacements[t.entry][t.field] = coded.bytes;
        translated[e.context] = true;
    }
    // Texts left as they were still have to be in the new code page.
    if (target != codepage) {
        for (const PlayerText& t : game->texts) {
            if (translated.count(TextContext(t))) continue;
            Encoded coded = Encode(ToUtf8(t.bytes, codepage), target);
            if (!coded.missing.empty()) {
                report(0, TextContext(t),
                       "the untranslated text's character " + coded.missing +
                           " is not in code page " + std::to_string(target) +
                           ": its bytes are kept");
                continue;
            }
            replacements[t.entry][t.field] = coded.bytes;
        }
    }

    ProjectOptions options;
    options.codepage = codepage;
    options.replacements = &replacements;
    DisassembledArchive project = DisassembleArchive(game->stored, options);
    AssembledArchive built = AssembleProject(project.files, codepage);
    if (!built.ok()) {
        for (const std::string& e : built.errors) err << "scitext: " << e << "\n";
        return 1;
    }
    if (!CopyFolderInto(game->folder.string(), names[2], error)) {
        err << "scitext: cannot copy the game into " << names[2] << ": " << error << "\n";
        return 1;
    }
    if (!WriteArchive((fs::path(names[2]) / game->archiveName).string(), built.entries, error)) {
        err << "scitext: " << error << "\n";
        return 1;
    }
    if (reports) err << "scitext: " << reports << " texts reported; the game was written\n";
    return 0;
}

}  // namespace

int RunScitext(const std::vector<std::string>& args, const std::string& executablePath,
               std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    std::vector<std::string> names;
    int codepage = 936, target = 0;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        if (a == "--codepage" || a == "--target-codepage") {
            if (i + 1 >= args.size() ||
                !ParseCodepage(args[i + 1], a == "--codepage" ? codepage : target)) {
                err << "scitext: " << a << " takes 936 or 932\n";
                return 2;
            }
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "scitext: unknown option " << a << "\n" << kUsage;
            return 2;
        } else {
            names.push_back(a);
        }
    }
    if (!target) target = codepage;
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsage;
        return 0;
    }
    if (args[0] == "--version") {
        out << VersionLine("scitext") << "\n";
        return 0;
    }
    if (args[0] == "export") return Export(names, codepage, err);
    if (args[0] == "import") return Import(names, codepage, target, executablePath, err);
    err << "scitext: unknown command " << args[0] << "\n" << kUsage;
    return 2;
}
