/*
 * Takes the texts a player reads out of a game's script archive into a PO or CSV file, and puts
 * translated PO texts into a copy of the game. RunScitext parses the command line and passes the
 * names and one Options to Export or Import. Both open the game through OpenGame, which reads the
 * .ini, the archive, the code page and the texts into one Game. Export groups the texts into
 * messages and adds their places in the sources. Import builds the translated archive in memory
 * first, and only then copies the folder, replaces the archive and, for lines that are too wide,
 * extends the copied .ini.
 */
#include "tools/scitext/scitext_main.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/shared/codepage.h"
#include "platform/shared/fonts_freetype.h"
#include "platform/shared/program_version.h"
#include "script/game_location.h"
#include "script/translated_archive.h"
#include "tools/lib/archive_project.h"
#include "tools/lib/archive_reader.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/assembler.h"
#include "tools/lib/command_decoder.h"
#include "tools/lib/file_bytes.h"
#include "tools/lib/flow_analysis.h"
#include "tools/lib/game_copy.h"
#include "tools/lib/player_texts.h"
#include "tools/lib/po_file.h"
#include "tools/lib/text_catalog.h"
#include "tools/lib/translation_apply.h"
#include "vm/codepage_detection.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage:\n"
    "  scitext export [--codepage N] [--language LL] GAME OUT.po\n"
    "      Writes every text a player reads (messages, texts put into string\n"
    "      variables, message boxes, the window title) as a gettext PO file in\n"
    "      UTF-8. The msgid is the text and the key: a text met at several\n"
    "      places is one message; msgctxt \"entryN\" tells apart a text that an\n"
    "      earlier entry holds too. #: lines name the places in the sources\n"
    "      that sciasm -d --project writes, #. lines the commands. Without\n"
    "      --language the file is a template (.pot) for msginit and msgmerge.\n"
    "      An OUT name ending in .csv writes the same texts as CSV (context,\n"
    "      command, original, translation) for spreadsheets.\n"
    "  scitext import [--codepage N] [--target-codepage N] [--strict] GAME IN.po OUTDIR\n"
    "      Writes a copy of the game folder into OUTDIR whose script archive\n"
    "      carries the msgstr texts, every offset relocated. An empty or fuzzy\n"
    "      msgstr keeps the original text. A msgstr whose variable references\n"
    "      (#G10, #S00, ##) are not those of its msgid, characters the target\n"
    "      code page lacks, and entries that name no text of the game are\n"
    "      refused; lines wider than the bitmap leaves them (measured with the\n"
    "      font slot and the engine's glyph source) are reported. Each report\n"
    "      names its PO line; a summary line ends the run.\n"
    "  GAME is a game folder holding one .ini, or the .ini itself.\n"
    "  --codepage N          the game's code page, 936 or 932; without it the\n"
    "                        code page is detected from the archive's texts as\n"
    "                        the engine detects it (the choice is said on stderr)\n"
    "  --language LL         export: the translation's language (Language header)\n"
    "  --target-codepage N   import: the code page the new texts are written in\n"
    "                        (default: the game's); every other text of the\n"
    "                        archive, click-wait marks included, is converted too\n"
    "  --strict              import: when anything is refused, write nothing and\n"
    "                        exit 1 (for a translator's CI)\n"
    "  OUT.po may be '-' for standard output (PO), IN.po '-' for standard input;\n"
    "  outputs follow the tools' rules (sciarc --help). --version: the version.\n"
    "Exit code: 0 on success (reports included), 1 when a file cannot be read\n"
    "or written or is of the wrong kind (or --strict refused), 2 for a usage error.\n";

// One set serves both commands: `language` is read by Export alone, `target` and `strict` by
// Import alone. The zeros are real "not given" marks, since ParseCodepage lets only 936 and 932
// in.
struct Options {
    int codepage = 0;  // 0: detected
    int target = 0;    // 0: the game's
    std::string language;
    bool strict = false;
};

// Filled by OpenGame in one go. `loaded`, `flow` and `texts` are derived from `stored` in that
// order, so changing the entries afterwards would leave the others out of step.
struct Game {
    fs::path folder;
    // The .ini's first line, relative to `folder`. Import joins the same name to OUTDIR, so the
    // new archive lands where the copied .ini looks for it.
    std::string archiveName;
    std::string iniName;  // the .ini's file name
    int codepage = 936;
    // Which code page was chosen and why: said once the run has done its
    // work, so a failure stays the one line that names it.
    std::string codepageNote;
    // The entries as the archive holds them, needed for disassembling and for building the
    // translated archive.
    std::vector<std::vector<uint8_t>> stored;
    // The same entries in their loaded form, index for index with `stored`. The code page choice,
    // the flow analysis and the text search work on these.
    std::vector<std::vector<uint8_t>> loaded;
    ArchiveFlow flow;
    // Catalog messages refer to these by index, so the order must not change after BuildCatalog
    // has run.
    std::vector<PlayerText> texts;
};

// The game as the engine finds it; its code page as the engine detects it
// unless --codepage names one.
std::optional<Game> OpenGame(const std::string& arg, int codepage, std::ostream& err) {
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
    // Without a newline, find gives npos and substr keeps the whole text. From
    // "game.arc\r\n[vomarin]" this leaves "game.arc\r", and the next line takes off the '\r',
    // which would otherwise become part of the file name.
    first = first.substr(0, first.find('\n'));
    if (!first.empty() && first.back() == '\r') first.pop_back();
    Game game;
    game.folder = where->baseDirectory;
    game.archiveName = first;
    game.iniName = fs::path(where->iniPath).filename().string();
    // Import joins this name to OUTDIR as well. An absolute path would replace the folder in that
    // join, and ".." could lead out of it, so the translated archive could land outside the copy.
    // The test is for the two characters anywhere, so a name like "a..b.arc" is refused too.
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
    // A given code page is taken without looking at the texts, and the note says so. Otherwise the
    // note comes from the chooser.
    if (codepage) {
        game.codepage = codepage;
        game.codepageNote = "code page " + std::to_string(codepage) + " (given by --codepage)";
    } else {
        game.codepage = ChooseArchiveCodepage(game.loaded, first, game.codepageNote);
    }
    // Has to come before FindPlayerTexts, which takes the finished flow.
    game.flow = AnalyseFlow(game.loaded);
    game.texts = FindPlayerTexts(game.loaded, game.flow);
    return game;
}

// For instance a command name alone, or the name followed by "into" and the variable. A variable
// of 0 means that the command has none to name.
std::string Describe(const PlayerText& t) {
    std::string d = t.commandName;
    if (t.variable) d += " into " + FormatWord(t.variable, false);
    return d;
}

// Leaves `out` as it was when the value is refused, so a caller's default survives.
bool ParseCodepage(const std::string& v, int& out) {
    if (v != "936" && v != "932") return false;
    out = std::stoi(v);
    return true;
}

// One field of RFC 4180 CSV: quoted, with quotes doubled.
std::string CsvField(const std::string& s) {
    // Every field is quoted, needed or not, so commas and line breaks inside a text need no
    // further care. The text say "hi" becomes "say ""hi""" in the file.
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The texts as a spreadsheet takes them: context, original, translation.
std::string WriteCsv(const std::vector<PoEntry>& entries) {
    std::string out = "context,command,original,translation\r\n";
    // Only the first comment goes into the command column. Export adds the command descriptions
    // before the list of variable references, so the first one is a command.
    for (const PoEntry& e : entries)
        out += CsvField(e.context) + "," + CsvField(e.comments.empty() ? "" : e.comments[0]) + "," +
               CsvField(e.id) + "," + CsvField(e.str) + "\r\n";
    return out;
}

// "2024-05-01 12:00+0000": when the archive was written, so the same game
// always exports the same file.
std::string FileDate(const fs::path& file) {
    namespace chrono = std::chrono;
    std::error_code ec;
    auto written = fs::last_write_time(file, ec);
    // When the time cannot be read the date falls back to the epoch, 1970-01-01 00:00+0000, which
    // keeps the output repeatable where the current time would not.
    auto when = ec ? chrono::sys_seconds{}
                   : chrono::floor<chrono::seconds>(chrono::file_clock::to_sys(written));
    // Splits the time into a whole day and the rest: for 2024-05-01 12:00 the day is 2024-05-01
    // and `when - day` is 12 hours. Both are in UTC, hence the fixed +0000 below; the seconds are
    // dropped.
    auto day = chrono::floor<chrono::days>(when);
    chrono::year_month_day date{day};
    chrono::hh_mm_ss time{when - day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d+0000", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), int(time.hours().count()),
                  int(time.minutes().count()));
    return buf;
}

// "entry0.asm:120": where each command stands in the project that
// `sciasm -d ARC --project DIR` writes, by entry and command offset.
std::map<std::pair<uint32_t, uint32_t>, std::string> SourcePlaces(const Game& game) {
    std::map<std::pair<uint32_t, uint32_t>, std::string> places;
    ProjectOptions options;
    options.codepage = game.codepage;
    // The project is disassembled and assembled again in memory just to learn the line numbers, as
    // it is the assembler's result that ties source lines to command offsets. Both steps must use
    // the same code page.
    DisassembledArchive project = DisassembleArchive(game.stored, options);
    AssembledArchive built = AssembleProject(project.files, game.codepage);
    // Stops at the shorter of the two lists, so an assembly that gives fewer entries leaves places
    // out of the map and Export falls back to the bare file name. For a key met twice, try_emplace
    // keeps the first line.
    for (uint32_t e = 0; e < built.lines.size() && e < built.names.size(); ++e)
        for (const SourceLine& l : built.lines[e])
            if (l.command)
                places.try_emplace({e, l.offset}, built.names[e] + ":" + std::to_string(l.line));
    return places;
}

int Export(const std::vector<std::string>& names, const Options& options, std::ostream& err) {
    if (names.size() != 2) {
        err << "scitext export: takes GAME and OUT.po\n" << kUsage;
        return 2;
    }
    std::optional<Game> game = OpenGame(names[0], options.codepage, err);
    if (!game) return 1;
    // Warnings do not stop the export; they are printed ahead of the slower work.
    for (const FlowWarning& w : game->flow.warnings)
        err << "scitext: warning: entry" << w.entry << ": " << w.text << "\n";
    auto places = SourcePlaces(*game);
    std::vector<PoEntry> entries;
    // One message may stand for several texts of the game, and `m.texts` holds their indices. The
    // loop below gathers the comments and places of them all into a single PO entry.
    for (const CatalogMessage& m : BuildCatalog(game->texts, game->codepage)) {
        PoEntry e;
        e.context = m.context;
        e.id = m.id;
        for (size_t i : m.texts) {
            const PlayerText& t = game->texts[i];
            std::string what = Describe(t);
            // A text used many times by the same command would repeat one description, so each is
            // kept once, in the order met. The references are treated the same way.
            if (std::find(e.comments.begin(), e.comments.end(), what) == e.comments.end())
                e.comments.push_back(what);
            // Keyed by entry and command offset, as SourcePlaces built the map. Without a match
            // the reference names only the source, for instance "entry3.asm" with no line.
            auto place = places.find({t.entry, t.command});
            std::string ref =
                place != places.end() ? place->second : "entry" + std::to_string(t.entry) + ".asm";
            if (std::find(e.references.begin(), e.references.end(), ref) == e.references.end())
                e.references.push_back(ref);
        }
        std::vector<std::string> refs = VariableReferences(m.id);
        if (!refs.empty()) {
            std::string list;
            // Each name brings its own leading space, so the list follows the colon directly:
            // "translation: #G10 #S00".
            for (const std::string& r : refs) list += " " + r;
            e.comments.push_back("variable references, to keep in the translation:" + list);
            e.flags.push_back(kReferencesFlag);
        }
        entries.push_back(std::move(e));
    }
    // The comparison minds case, so "texts.CSV" is written as PO, as is '-', which has no
    // extension. The header built below is used for PO only.
    const bool csv = fs::path(names[1]).extension() == ".csv";
    PoHeader header;
    header.project = fs::path(game->archiveName).filename().string();
    header.creationDate = FileDate(game->folder / game->archiveName);
    header.language = options.language;
    std::string po = csv ? WriteCsv(entries) : WritePo(entries, header);
    std::string error;
    if (!WriteFileBytes(names[1], std::vector<uint8_t>(po.begin(), po.end()), error)) {
        err << "scitext: " << error << "\n";
        return 1;
    }
    // Goes to `err` and not into the output, so a PO file written to standard output stays a clean
    // PO file.
    err << "scitext: " << game->codepageNote << "\n";
    return 0;
}

// Lines wider than their bitmaps: the written game's .ini asks the engine to
// wrap them (the original program reads only its first line), unless it
// already says how to.
bool AskForWordWrap(const fs::path& ini, std::ostream& err) {
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(ini.string(), error);
    if (!bytes) {
        err << "scitext: " << error << "\n";
        return false;
    }
    std::string text(bytes->begin(), bytes->end());
    std::string lower = text;
    // std::tolower is undefined for negative values other than EOF, so bytes of 0x80 and above
    // need the cast. The lowered copy serves the search alone; what is written back keeps its
    // case.
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Any mention of the key, in whatever case, leaves the file as it is and counts as success.
    if (lower.find("text-wrap") != std::string::npos) return true;
    // The added lines follow the file's own line ends.
    const std::string eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
    // Ends an unfinished last line first. A .ini of just "game.arc" would otherwise turn into
    // "game.arc[vomarin]", and its first line would no longer name the archive.
    if (!text.empty() && text.back() != '\n') text += eol;
    text += "[vomarin]" + eol + "text-wrap = word" + eol;
    if (!WriteFileBytes(ini.string(), std::vector<uint8_t>(text.begin(), text.end()), error)) {
        err << "scitext: " << error << "\n";
        return false;
    }
    err << "scitext: lines wider than their bitmaps: " << ini.filename().string()
        << " asks for text-wrap = word in its [vomarin] section\n";
    return true;
}

int Import(const std::vector<std::string>& names, const Options& options,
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
    // The PO file is read and parsed before the game is opened, so a wrong file is reported
    // without the work of analysing the archive.
    if (!ParsePo(std::string(poBytes->begin(), poBytes->end()), entries, error)) {
        err << "scitext: " << poName << " is not a PO file: " << error << "\n";
        return 1;
    }
    std::optional<Game> game = OpenGame(names[0], options.codepage, err);
    if (!game) return 1;
    std::error_code ec;
    // equivalent compares the folders themselves and not their spelling, so another path or a link
    // to the game folder is caught as well. Going on would write the translated archive over the
    // original.
    if (fs::exists(names[2], ec) && fs::equivalent(names[2], game->folder, ec)) {
        err << "scitext: OUTDIR must not be the game folder itself\n";
        return 1;
    }

    // Handed to TranslateArchive by pointer for measuring line widths, so it has to live through
    // that call.
    FreeTypeFonts fonts({"", FreeTypeFonts::DefaultSubstituteFiles(executablePath)});
    TranslatedArchive built =
        TranslateArchive(game->stored, entries, game->codepage,
                         options.target ? options.target : game->codepage, &fonts);
    const TranslationResult& result = built.result;
    err << "scitext: " << game->codepageNote << "\n";
    // The reports are printed before the strict check, so a refused run still shows the translator
    // each line to mend.
    for (const std::string& line : ReportLines(result, poName, "scitext")) err << line << "\n";
    const std::string summary = "scitext: " + TranslationSummary(result.counts);
    // Must stay ahead of CopyFolderInto: up to here nothing has touched OUTDIR, which is what
    // makes "nothing was written" true. Without --strict, refused texts are only reported and the
    // run goes on.
    if (options.strict && result.counts.refused) {
        err << summary << "; --strict: nothing was written\n";
        return 1;
    }
    if (!built.ok()) {
        for (const std::string& e : built.errors) err << "scitext: " << e << "\n";
        return 1;
    }
    // The copy comes first and brings the original archive along; WriteArchive then puts the
    // translated one in its place. In the other order the copy would meet the new archive already
    // there.
    if (!CopyFolderInto(game->folder.string(), names[2], error)) {
        err << "scitext: cannot copy the game into " << names[2] << ": " << error << "\n";
        return 1;
    }
    if (!WriteArchive((fs::path(names[2]) / game->archiveName).string(), built.entries, error)) {
        err << "scitext: " << error << "\n";
        return 1;
    }
    // Only the .ini in OUTDIR is changed, never the game's own, and only when at least one line
    // was measured as too wide.
    if (result.counts.tooWide && !AskForWordWrap(fs::path(names[2]) / game->iniName, err)) return 1;
    err << summary << "; the game was written to " << names[2] << "\n";
    return 0;
}

}  // namespace

// Returns the exit code for main and writes to `out` only for help and version; reports and errors
// go to `err`, since Export may itself write to standard output. args[0] is the command and the
// rest are options and names in any order.
int RunScitext(const std::vector<std::string>& args, const std::string& executablePath,
               std::ostream& out, std::ostream& err) {
    if (args.empty()) {
        err << kUsage;
        return 2;
    }
    std::vector<std::string> names;
    Options options;
    // Starts behind the command, so help after any command is answered here, even before the
    // command's name is checked.
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        if (a == "--codepage" || a == "--target-codepage") {
            // The bound is tested first, so args[i + 1] is read only when it exists. The two
            // options share this branch and differ only in the field that ParseCodepage fills.
            if (i + 1 >= args.size() ||
                !ParseCodepage(args[i + 1],
                               a == "--codepage" ? options.codepage : options.target)) {
                err << "scitext: " << a << " takes 936 or 932\n";
                return 2;
            }
            ++i;
        } else if (a == "--language") {
            // The code goes into the PO header, where a space, line break, quote or backslash
            // could spoil the quoted Language line. An empty one is refused, since in Options it
            // means that none was given.
            if (i + 1 >= args.size() || args[i + 1].empty() ||
                args[i + 1].find_first_of(" \t\r\n\"\\") != std::string::npos) {
                err << "scitext: --language takes a language code such as en or pt_BR\n";
                return 2;
            }
            options.language = args[++i];
        } else if (a == "--strict") {
            options.strict = true;
        } else if (a.size() > 1 && a[0] == '-') {
            err << "scitext: unknown option " << a << "\n" << kUsage;
            return 2;
        } else {
            names.push_back(a);
        }
    }
    // The loop never looks at args[0], so a bare `scitext --help` is answered here.
    if (args[0] == "--help" || args[0] == "-h") {
        out << kUsage;
        return 0;
    }
    if (args[0] == "--version") {
        out << VersionLine("scitext") << "\n";
        return 0;
    }
    // The number of names is checked by each command itself, as export takes two and import three.
    if (args[0] == "export") return Export(names, options, err);
    if (args[0] == "import") return Import(names, options, executablePath, err);
    err << "scitext: unknown command " << args[0] << "\n" << kUsage;
    return 2;
}
