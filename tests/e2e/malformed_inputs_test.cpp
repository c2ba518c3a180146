// Damaged and hostile inputs, one row each, run by the real engine: broken
// archives, damaged packed data, impossible images and sounds, scripts that
// reach outside their blocks, names that try to leave the game folder, and bad
// input files. Every row ends cleanly (exit code 0, 1 after a start-up failure
// or 2 after a script error, never a signal) with the boxes a player would
// see and, for every failure box, its English line on stderr, and nothing
// outside the game folder changes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include "tests/support/e2e.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/assembler.h"
#include "tools/lib/tpw_pack.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

struct Box {
    std::string caption, text;
    // A failure box's English line on stderr: pieces it must hold (not compared).
    std::vector<std::string> said = {};
    bool operator==(const Box& o) const { return caption == o.caption && text == o.text; }
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.caption << "|" << b.text << "]";
}

// The value box of `ShowValueBox "v", x`.
Box Value(const std::string& text) {
    return {"v", text};
}

const char* const kSaveFailed = "ゲーム情報の保存に失敗しました。";

Box SaveFailed() {
    return {"エラー", kSaveFailed, {"the game could not be saved: the file "}};
}
// The box names the program; the line names the file the .ini gives (the row
// adds it) and the folder searched.
Box NotFound(const std::string& name) {
    return {"起動エラー", name + " が見つかりません", {"cannot start: ", "game folder"}};
}

enum Code {
    kCommand = 0,
    kVariable = 4,
    kParameter = 5,
    kFile = 6,
    kBuffer = 8,
    kNullPointer = 19
};

std::string Hex(uint32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", n);
    return buf;
}

// The command table's names of the opcodes the rows fail in.
std::string CommandName(uint32_t opcode) {
    static const std::map<uint32_t, std::string> kNames = {
        {0x0000, "EndAllTasks"},    {0x0002, "Wait"},
        {0x0005, "Yield"},          {0x0010, "Jump"},
        {0x0020, "Call"},           {0x0050, "JumpBlock"},
        {0x0080, "JumpIfEqual"},    {0x00FF, "ShowValueBox"},
        {0x0100, "Assign"},         {0x0106, "AddTo"},
        {0x0160, "ReadTableEntry"}, {0x0161, "WriteTableEntry"},
        {0x0162, "ReadBlockByte"},  {0x0165, "WriteBlockWord"},
        {0x0166, "ReadBlockDword"}, {0x0710, "OpenScriptArchive"},
        {0x0712, "LoadDataBlock"},  {0x5054, "unknown command"},
    };
    auto it = kNames.find(opcode);
    return it == kNames.end() ? "?" : it->second;
}

std::string Hex4(uint32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04X", n);
    return buf;
}

// The five lines of the "SCI System Data Error" box. `offset` is where the
// task stood after the failing command's opcode. The whole text is cut at 79
// Shift-JIS bytes; only the long NULL-pointer message ever reaches that.
Box SciError(uint32_t command, uint32_t offset, uint32_t old, Code code, uint32_t task = 0) {
    std::string head = "Task:" + std::to_string(task) + "\nCommand:$" + Hex(command) +
                       "\nOffset:$" + Hex(offset) + "\nOldCmd:$" + Hex(old) + "\n";
    std::string message;
    switch (code) {
        case kCommand:
            message = "コマンドエラー";
            break;
        case kVariable:
            message = "変数指定ミス";
            break;
        case kParameter:
            message = "パラメーター数値エラー";
            break;
        case kFile:
            message = "ファイルエラー";
            break;
        case kBuffer:
            message = "バッファが確保されていません";
            break;
        case kNullPointer: {
            // 17 double-byte characters, then "NULL"; a cut through a character
            // leaves its lead byte, which the log shows as U+FFFD.
            const std::string chars[] = {"シ", "ス", "テ", "ム", "エ", "ラ", "ー", "・", "コ",
                                         "マ", "ン", "ド", "ポ", "イ", "ン", "タ", "ー"};
            size_t room = 79 - head.size();
            for (size_t i = 0; i < 17 && room >= 2; ++i, room -= 2) message += chars[i];
            if (message.size() < 17 * 3) {
                if (room == 1) message += "\xEF\xBF\xBD";
            } else {
                message += std::string("NULL").substr(0, room);
            }
            break;
        }
    }
    const char* meaning = code == kCommand     ? "command error"
                          : code == kVariable  ? "variable operand error"
                          : code == kParameter ? "parameter value error"
                          : code == kFile      ? "file error"
                          : code == kBuffer    ? "no buffer allocated"
                                               : "command pointer NULL";
    return {"SCI System Data Error",
            head + message,
            {"script error in task " + std::to_string(task) + ": ",
             CommandName(command) + " (0x" + Hex4(command) + ")", meaning}};
}

void Put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
Bytes Words(std::initializer_list<uint32_t> words) {
    Bytes b;
    for (uint32_t w : words) Put32(b, w);
    return b;
}
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes Text(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

Bytes Asm(const std::string& source) {
    return AssembleOrDie(source);
}
Bytes Archive(const std::vector<Bytes>& entries) {
    return *BuildArchive(entries);
}

// ShowValueBox "v", 1 / EndAllTasks: 10 bytes.
const Bytes kShowOne = {0xFF, 0x00, 'v', 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};

// Packed data of size `size`: the script as one literal, then `tail` (codes
// that are cut or damaged, and no end byte unless the tail has one).
Bytes Packed(uint32_t size, uint16_t unit, const Bytes& tail, const Bytes& literal = kShowOne) {
    Bytes b = Text("TPW");
    b.push_back(1);
    Put32(b, size);
    Put16(b, unit);
    b.push_back(uint8_t(literal.size()));
    b.insert(b.end(), literal.begin(), literal.end());
    return Cat(b, tail);
}

// A 24-bit BMP (bottom-up, padded rows), then `extra`; fields are patched by rows.
Bytes Bmp(int32_t w, int32_t h, uint16_t bits = 24, bool mask = false) {
    uint32_t row = ((uint32_t(bits) * uint32_t(w) + 31) / 32) * 4;
    uint32_t table = bits <= 8 ? (4u << bits) : 0;
    Bytes b = Text("BM");
    Put32(b, 54 + table + row * uint32_t(h));
    Put16(b, mask ? 1 : 0);
    Put16(b, 0);
    Put32(b, 54 + table);
    for (uint32_t v : {40u, uint32_t(w), uint32_t(h)}) Put32(b, v);
    Put16(b, 1);
    Put16(b, bits);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    for (uint32_t i = 0; i < table + row * uint32_t(h); ++i) b.push_back(uint8_t(i * 7));
    if (mask)
        for (int i = 0; i < w * h; ++i) b.push_back(0xFF);
    return b;
}
Bytes Patch32(Bytes b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
    return b;
}
Bytes Patch16(Bytes b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
    return b;
}
Bytes Cut(Bytes b, size_t n) {
    b.resize(n);
    return b;
}

// A sound entry: the 22-byte header, then `samples` bytes.
Bytes Sound(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits,
            uint32_t length, uint32_t samples) {
    Bytes b;
    Put16(b, tag);
    Put16(b, channels);
    Put32(b, rate);
    Put32(b, rate * align);
    Put16(b, align);
    Put16(b, bits);
    Put16(b, 0);
    Put32(b, length);
    for (uint32_t i = 0; i < samples; ++i) b.push_back(uint8_t(128 + i % 32));
    return b;
}

const char* const kOpen = "OpenSystem 320, 240, 2, 8, s15, g31\n";

// Loads entry 0 of an image archive into slot 1 and shows the result and the size.
std::string ImageScript() {
    return std::string(kOpen) + R"(
        OpenImageArchive 0, g0, "images.arc"
        LoadImage 1, 0, 0, g1
        ShowValueBox "v", g1
        GetBitmapSize 1, g2, g3
        ShowValueBox "v", g2
        ShowValueBox "v", g3
        EndAllTasks
)";
}

// Plays entry 0 of a sound archive once and shows whether the channel plays.
std::string SoundScript() {
    return std::string(kOpen) + R"(
        OpenAudioArchive 0, g0, "sounds.arc"
        PlaySoundClip 0, 0, 0, 1
        Wait 30
        GetSoundPlaying 0, g1
        ShowValueBox "v", g1
        EndAllTasks
)";
}

// What a row puts into its game folder: files by name, and the .ini's bytes.
struct Setup {
    std::map<std::string, Bytes> files;
    std::string ini = "scripts.arc\r\n";
};

Setup WithArchive(Bytes archive) {
    Setup s;
    s.files["scripts.arc"] = std::move(archive);
    return s;
}
Setup WithScript(const std::string& source) {
    return WithArchive(Archive({Asm(source)}));
}
Setup WithEntry0(Bytes entry) {
    return WithArchive(Archive({std::move(entry)}));
}
Setup WithImage(Bytes image) {
    Setup s = WithScript(ImageScript());
    s.files["images.arc"] = Archive({std::move(image)});
    return s;
}
Setup WithSound(Bytes sound) {
    Setup s = WithScript(SoundScript());
    s.files["sounds.arc"] = Archive({std::move(sound)});
    return s;
}
Setup WithIni(std::string ini) {
    Setup s = WithScript("ShowValueBox \"v\", 1\nEndAllTasks\n");
    s.ini = std::move(ini);
    return s;
}

struct Row {
    Row(std::string n, Setup s, std::vector<Box> b, int code = 0, std::string in = "",
        std::string err = "")
        : name(std::move(n)),
          setup(std::move(s)),
          boxes(std::move(b)),
          exitCode(code),
          input(std::move(in)),
          stderrHas(std::move(err)) {
        // A game that a script error ends exits with code 2.
        for (const Box& box : boxes)
            if (box.caption == "SCI System Data Error" && exitCode == 0) exitCode = 2;
    }
    std::string name;
    Setup setup;
    std::vector<Box> boxes;  // every box, in order
    int exitCode;
    std::string input;      // the input file, when the row has one
    std::string stderrHas;  // a bad input file: what the message names
};

// The folder beside every game folder that no row may change: a save file and
// a complete game whose box (666) must never appear.
struct Outside {
    fs::path dir;
    std::map<std::string, std::string> snapshot;
    Outside() {
        dir = fs::path(VOMARIN_BUILD_DIR) / "e2e-games" / "malformed_outside";
        fs::remove_all(dir);
        fs::create_directories(dir);
        Write("victim.dat", Text("PRECIOUS"));
        Write("scripts.arc", Archive({Asm("ShowValueBox \"v\", 666\nEndAllTasks\n")}));
        snapshot = Take();
    }
    void Write(const std::string& name, const Bytes& b) {
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), b.size());
    }
    std::map<std::string, std::string> Take() const {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir)) {
            std::ifstream in(e.path(), std::ios::binary);
            out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return out;
    }
};

std::vector<Row> Rows(const Outside& outside) {
    const std::string victim = (outside.dir / "victim.dat").string();
    const std::string outsideArc = (outside.dir / "scripts.arc").string();
    const Box command5054 = SciError(0x5054, 2, 0, kCommand);  // raw "TPW" bytes run as code
    // A path of more than 259 bytes below the game folder, to a real archive.
    std::string deep;
    for (int i = 0; i < 5; ++i) deep += std::string(50, char('a' + i)) + "/";
    Setup deepIni = WithIni(deep + "scripts.arc\r\n");
    deepIni.files[deep + "scripts.arc"] = deepIni.files["scripts.arc"];
    deepIni.files.erase("scripts.arc");

    std::vector<Row> rows = {
        // ---- Archives: the start-up box and exit code 1 ----
        {"arc_empty_file", WithArchive({}), {NotFound("game")}, 1},
        {"arc_three_bytes", WithArchive({8, 0, 0}), {NotFound("game")}, 1},
        {"arc_table_cut", WithArchive(Words({16, 20})), {NotFound("game")}, 1},
        {"arc_first_offset_6", WithArchive(Cat(Words({6, 10}), kShowOne)), {NotFound("game")}, 1},
        {"arc_first_offset_2", WithArchive(Cat(Words({2}), kShowOne)), {NotFound("game")}, 1},
        {"arc_first_offset_0", WithArchive(Cat(Words({0, 8}), kShowOne)), {NotFound("game")}, 1},
        {"arc_no_entries", WithArchive(Cat(Words({4}), kShowOne)), {NotFound("game")}, 1},
        {"arc_entry_past_end", WithArchive(Cat(Words({8, 1000}), kShowOne)), {NotFound("game")}, 1},
        {"arc_offsets_decrease",
         WithArchive(Cat(Words({12, 4, 22}), kShowOne)),
         {NotFound("game")},
         1},
        {"arc_entry_empty", WithArchive(Cat(Words({8, 8}), kShowOne)), {NotFound("game")}, 1},
        {"arc_huge_table", WithArchive(Words({0xFFFFFFFC, 8})), {NotFound("game")}, 1},
        {"arc_entry_far_past_end",
         WithArchive(Cat(Words({8, 0xFFFFFFF0}), kShowOne)),
         {NotFound("game")},
         1},
        {"arc_entry_cut_short", WithArchive(Cat(Words({8, 30}), kShowOne)), {NotFound("game")}, 1},

        // ---- The .ini ----
        {"ini_very_long_name", WithIni(std::string(5000, 'a') + ".arc\r\n"), {NotFound("game")}, 1},
        {"ini_path_over_259", deepIni, {NotFound("game")}, 1},
        {"ini_dotdot_name", WithIni("../malformed_outside/scripts.arc\r\n"), {NotFound("game")}, 1},
        {"ini_backslash_dotdot",
         WithIni("..\\malformed_outside\\scripts.arc\r\n"),
         {NotFound("game")},
         1},
        {"ini_absolute_name", WithIni(outsideArc + "\r\n"), {NotFound("game")}, 1},
        {"ini_nul_first", WithIni(std::string("\0scripts.arc\r\n", 14)), {NotFound("game")}, 1},
        {"ini_only_separators", WithIni("/./\r\n"), {NotFound("game")}, 1},

        // ---- Packed script entries ----
        // A header that cannot be read, or a size no stream of its length could
        // make, leaves the raw bytes: "TP" runs as an unknown command.
        {"tpw_header_cut", WithEntry0({'T', 'P', 'W', 1, 10, 0}), {command5054}},
        {"tpw_size_beyond_stream", WithEntry0(Packed(50000000, 1, {0})), {command5054}},
        {"tpw_size_huge", WithEntry0(Packed(0xFFFFFFF0, 1, {0})), {command5054}},
        // A stream cut inside a code keeps what it made: the script still runs.
        {"tpw_cut_in_literal", WithEntry0(Packed(13, 1, {0x05, 1, 2})), {Value("1")}},
        {"tpw_cut_in_run", WithEntry0(Packed(13, 1, {0x40})), {Value("1")}},
        {"tpw_cut_in_long_run_count", WithEntry0(Packed(13, 1, {0x6F, 0x05})), {Value("1")}},
        {"tpw_cut_in_long_run_byte", WithEntry0(Packed(13, 1, {0x6F, 0x05, 0x00})), {Value("1")}},
        {"tpw_cut_in_pair", WithEntry0(Packed(13, 1, {0x70, 0xAA})), {Value("1")}},
        {"tpw_cut_in_long_pair", WithEntry0(Packed(13, 1, {0x9F, 0x02, 0x00, 0xAA})), {Value("1")}},
        {"tpw_cut_in_triple", WithEntry0(Packed(13, 1, {0xA0, 0xAA, 0xBB})), {Value("1")}},
        {"tpw_cut_in_long_triple",
         WithEntry0(Packed(13, 1, {0xBF, 0x02, 0x00, 0xAA, 0xBB})),
         {Value("1")}},
        {"tpw_cut_in_copy", WithEntry0(Packed(13, 1, {0xC0})), {Value("1")}},
        {"tpw_no_end_byte", WithEntry0(Packed(10, 1, {})), {Value("1")}},
        {"tpw_copy_before_start", WithEntry0(Packed(20, 200, {0xC0, 0x00, 0x00})), {Value("1")}},
        {"tpw_copy_far_shift", WithEntry0(Packed(20, 0xFFFF, {0xFF, 0xFF, 0x00})), {Value("1")}},
        // Nothing was produced: the zero bytes read as EndAllTasks.
        {"tpw_copy_first", WithEntry0({'T', 'P', 'W', 1, 10, 0, 0, 0, 4, 0, 0xC0, 0x00, 0x00}), {}},
        {"tpw_output_past_limit",
         WithEntry0(Packed(10, 1, {0x6F, 0xFF, 0xFF, 0x00, 0x00})),
         {Value("1")}},
        // Stored data of no bytes is an empty block: the task has no command to run.
        {"tpw_stored_empty",
         WithEntry0(Text(std::string_view("TPW\0", 4))),
         {SciError(0, 0, 0, kNullPointer)}},
        {"tpw_magic_only", WithEntry0(Text("TPW")), {command5054}},

        // ---- Scripts that reach past their block ----
        {"jump_past_block",
         WithScript("Jump 100000\n"),
         {SciError(0x10, 0x186a0, 0, kNullPointer)}},
        {"jump_negative", WithScript("Jump -2\n"), {SciError(0x10, 0xfffffffe, 0, kNullPointer)}},
        {"call_past_block", WithScript("Call 5000\n"), {SciError(0x20, 5000, 0, kNullPointer)}},
        {"jump_if_past_block",
         WithScript("JumpIfEqual 1, 1, 70000\n"),
         {SciError(0x80, 70000, 0, kNullPointer)}},
        {"operands_cut_at_block_end",
         WithEntry0({0x00, 0x01, 0x00, 0x00}),
         {SciError(0x100, 2, 0, kNullPointer)}},
        {"half_opcode_at_block_end",
         WithEntry0({0x05, 0x00, 0x05}),
         {SciError(0x5, 2, 0, kNullPointer)}},
        {"string_runs_off_block",
         WithEntry0({0xFF, 0x00, 'v', 'v', 'v'}),
         {SciError(0xff, 2, 0, kNullPointer)}},
        {"task_started_past_block",
         WithScript("StartTaskAt 1, 0, 60000\nWait 100\nShowValueBox \"v\", 1\nEndAllTasks\n"),
         {SciError(0x2, 60000, 0x40, kNullPointer, 1)}},
        {"jump_block_empty_slot", WithScript("JumpBlock 7, 0\n"), {SciError(0x50, 2, 0, kBuffer)}},

        // ---- Block and table accesses outside the block ----
        {"read_byte_at_block_end",
         WithScript("CreateWorkBlock 1, 8\nReadBlockByte 1, 8, g0\n"),
         {SciError(0x162, 12, 0x713, kParameter)}},
        {"read_dword_across_block_end",
         WithScript("CreateWorkBlock 1, 8\nReadBlockDword 1, 6, g0\n"),
         {SciError(0x166, 12, 0x713, kParameter)}},
        {"write_word_negative_offset",
         WithScript("CreateWorkBlock 1, 8\nWriteBlockWord 1, -1, 5\n"),
         {SciError(0x165, 12, 0x713, kParameter)}},
        {"read_byte_empty_slot",
         WithScript("ReadBlockByte 5, 0, g0\n"),
         {SciError(0x162, 2, 0, kBuffer)}},
        {"read_byte_slot_beyond_table",
         WithScript("ReadBlockByte 200, 0, g0\n"),
         {SciError(0x162, 2, 0, kBuffer)}},
        {"table_base_past_block",
         WithScript("ReadTableEntry 1000, g0, 0\n"),
         {SciError(0x160, 2, 0, kParameter)}},
        {"table_index_huge",
         WithScript("ReadTableEntry 0, g0, 0x0FFFFFFF\n"),
         {SciError(0x160, 2, 0, kParameter)}},
        {"table_index_negative",
         WithScript("ReadTableEntry 0, g0, -1\n"),
         {SciError(0x160, 2, 0, kParameter)}},
        {"write_table_past_block",
         WithScript("WriteTableEntry 4000, 1, 0\n"),
         {SciError(0x161, 2, 0, kParameter)}},
        {"write_table_before_block",
         WithScript("WriteTableEntry 0, 5, -1\n"),
         {SciError(0x161, 2, 0, kParameter)}},
        {"copy_range_past_block",
         WithScript(R"(
            CreateWorkBlock 1, 8
            CreateWorkBlock 2, 8
            WriteBlockByte 2, 0, 7
            CopyBlockRange 2, 4, 1, 4, 100
            CopyBlockRange 2, 0, 1, 0, -1
            CopyBlockRange 2, 0x7FFFFFF, 1, 0, 1
            ReadBlockByte 2, 0, g0
            ShowValueBox "v", g0
            EndAllTasks
)"),
         {Value("7")}},

        // ---- Variable indices of 0xFFFF ----
        {"global_ffff_store",
         WithScript("Assign 0x1000FFFF, 1\n"),
         {SciError(0x100, 2, 0, kVariable)}},
        {"task_var_ffff_store",
         WithScript("AddTo 0x1001FFFF, 1\n"),
         {SciError(0x106, 2, 0, kVariable)}},
        // A string index beyond the table names no variable: nothing is stored.
        {"string_ffff_store",
         WithScript("AssignText 0x1002FFFF, \"x\"\nShowValueBox \"v\", 5\nEndAllTasks\n"),
         {Value("5")}},
        // Read, such a variable is 0.
        {"global_ffff_read",
         WithScript("Assign g0, 0x1000FFFF\nShowValueBox \"v\", g0\nEndAllTasks\n"),
         {Value("0")}},
        {"string_ffff_shown",
         WithScript("ShowValueBox \"v\", 0x1002FFFF\nEndAllTasks\n"),
         {Value("0")}},

        // ---- File names that try to leave the game folder ----
        {"save_dotdot",
         WithScript(
             "CreateWorkBlock 1, 4\nWriteBlockFile 1, g0, \"../malformed_outside/victim.dat\"\n"
             "ShowValueBox \"v\", g0\nEndAllTasks\n"),
         {SaveFailed(), Value("1")}},
        {"save_backslash_dotdot",
         WithScript("CreateWorkBlock 1, 4\nWriteBlockFile 1, g0, "
                    "\"..\\\\malformed_outside\\\\victim.dat\"\n"
                    "ShowValueBox \"v\", g0\nEndAllTasks\n"),
         {SaveFailed(), Value("1")}},
        {"save_absolute",
         WithScript("CreateWorkBlock 1, 4\nWriteBlockFile 1, g0, \"" + victim +
                    "\"\nShowValueBox \"v\", g0\nEndAllTasks\n"),
         {SaveFailed(), Value("1")}},
        {"save_name_too_long",
         WithScript("CreateWorkBlock 1, 4\nWriteBlockFile 1, g0, \"" + std::string(300, 'n') +
                    "\"\nShowValueBox \"v\", g0\nEndAllTasks\n"),
         {SaveFailed(), Value("1")}},
        {"save_empty_block",
         WithScript("WriteBlockFile 4, g0, \"x.dat\"\nShowValueBox \"v\", g0\nEndAllTasks\n"),
         {SaveFailed(), Value("1")}},
        {"read_dotdot",
         WithScript("ReadBlockFile 1, g0, \"../malformed_outside/victim.dat\"\n"
                    "ShowValueBox \"v\", g0\nEndAllTasks\n"),
         {Value("1")}},
        {"read_absolute",
         WithScript("ReadBlockFile 1, g0, \"" + victim +
                    "\"\nShowValueBox \"v\", g0\nEndAllTasks\n"),
         {Value("1")}},
        {"open_archive_dotdot",
         WithScript("OpenScriptArchive 1, g0, \"../malformed_outside/scripts.arc\"\n"),
         {SciError(0x710, 2, 0, kFile)}},
        {"load_entry_missing",
         WithScript("LoadDataBlock 1, 0, 99, g0\n"),
         {SciError(0x712, 2, 0, kFile)}},

        // ---- Image entries ----
        {"image_control", WithImage(Bmp(4, 2)), {Value("0"), Value("4"), Value("2")}},
        {"image_absurd_size",
         WithImage(Patch32(Patch32(Bmp(4, 2), 18, 60000), 22, 60000)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_negative_height",
         WithImage(Patch32(Bmp(4, 2), 22, uint32_t(-2))),
         {Value("0"), Value("0"), Value("0")}},
        {"image_zero_width",
         WithImage(Patch32(Bmp(4, 2), 18, 0)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_bit_depth_32",
         WithImage(Patch16(Bmp(4, 2), 28, 32)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_bit_depth_0",
         WithImage(Patch16(Bmp(4, 2), 28, 0)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_core_header",
         WithImage(Patch32(Bmp(4, 2), 14, 12)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_info_size_huge",
         WithImage(Patch32(Bmp(4, 2), 14, 0x7FFFFFFF)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_pixels_cut", WithImage(Cut(Bmp(8, 8), 64)), {Value("0"), Value("0"), Value("0")}},
        {"image_header_cut", WithImage(Cut(Bmp(8, 8), 30)), {Value("0"), Value("0"), Value("0")}},
        {"image_palette_cut",
         WithImage(Cut(Bmp(8, 2, 8), 300)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_colours_used_huge",
         WithImage(Patch32(Bmp(8, 2, 8), 46, 0xFFFFFF)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_mask_past_end",
         WithImage(Cut(Bmp(4, 4, 24, true), 54 + 48 + 5)),
         {Value("0"), Value("0"), Value("0")}},
        {"image_mask_offset_huge",
         WithImage(Patch32(Bmp(4, 4, 24, true), 2, 0xFFFFFFF0)),
         {Value("0"), Value("0"), Value("0")}},
        // The header arrives whole, the pixels' run is cut: the picture loads, black.
        {"image_packed_cut",
         WithImage(Packed(54 + 768, 1, {0x6F, 0x00}, Cut(Bmp(16, 16), 54))),
         {Value("0"), Value("16"), Value("16")}},
        {"image_packed_header_cut",
         WithImage(Cut(Packed(54 + 768, 1, {0x00}, Cut(Bmp(16, 16), 54)), 30)),
         {Value("0"), Value("0"), Value("0")}},

        // ---- Sound entries: a refused entry loads nothing and plays nothing ----
        {"sound_control", WithSound(Sound(1, 1, 11025, 1, 8, 4000, 4000)), {Value("1")}},
        {"sound_too_short", WithSound(Cut(Sound(1, 1, 11025, 1, 8, 0, 0), 10)), {Value("0")}},
        {"sound_length_past_end", WithSound(Sound(1, 1, 11025, 1, 8, 100000, 10)), {Value("0")}},
        {"sound_length_huge", WithSound(Sound(1, 1, 11025, 1, 8, 0xFFFFFFFF, 10)), {Value("0")}},
        {"sound_not_pcm", WithSound(Sound(2, 1, 11025, 1, 8, 4000, 4000)), {Value("0")}},
        {"sound_bad_block_align", WithSound(Sound(1, 2, 11025, 3, 16, 4000, 4000)), {Value("0")}},
        {"sound_zero_channels", WithSound(Sound(1, 0, 11025, 0, 8, 4000, 4000)), {Value("0")}},
        {"sound_empty_samples", WithSound(Sound(1, 1, 11025, 1, 8, 0, 0)), {Value("0")}},

        // ---- Input files: a bad line stops the run before the game, naming it ----
        {"input_key_without_code", WithIni("scripts.arc\r\n"), {}, 1, "100 key\n", ":1:"},
        {"input_key_256", WithIni("scripts.arc\r\n"), {}, 1, "0 key 256\n", ":1:"},
        {"input_key_0", WithIni("scripts.arc\r\n"), {}, 1, "0 key 0\n", ":1:"},
        {"input_unknown_event", WithIni("scripts.arc\r\n"), {}, 1, "0 jump\n", ":1:"},
        {"input_bad_time", WithIni("scripts.arc\r\n"), {}, 1, "soon key 13\n", ":1:"},
        {"input_negative_time", WithIni("scripts.arc\r\n"), {}, 1, "-5 key 13\n", ":1:"},
        {"input_time_overflow",
         WithIni("scripts.arc\r\n"),
         {},
         1,
         "99999999999999999999999 key 13\n",
         ":1:"},
        {"input_move_one_number", WithIni("scripts.arc\r\n"), {}, 1, "0 move 5\n", ":1:"},
        {"input_move_out_of_range", WithIni("scripts.arc\r\n"), {}, 1, "0 move 70000 0\n", ":1:"},
        {"input_box_9", WithIni("scripts.arc\r\n"), {}, 1, "box 9\n", ":1:"},
        {"input_fail_write_without_name",
         WithIni("scripts.arc\r\n"),
         {},
         1,
         "0 fail write\n",
         ":1:"},
        {"input_second_line_bad", WithIni("scripts.arc\r\n"), {}, 1, "0 key 13\n5 fly\n", ":2:"},
        {"input_button_with_extra",
         WithIni("scripts.arc\r\n"),
         {},
         1,
         "# c\n\n0 lbutton 3\n",
         ":3:"},
    };
    return rows;
}

std::vector<Box> Boxes(const RunResult& r) {
    std::vector<Box> out;
    for (const LoggedEvent& e : r.All("messagebox"))
        out.push_back({e.Str("caption"), e.Str("text")});
    return out;
}

TEST(MalformedInputs, EveryRowEndsCleanlyWithItsBoxesAndTouchesNothingOutside) {
    Outside outside;
    std::vector<Row> rows = Rows(outside);
    ASSERT_GE(rows.size(), 50u);
    for (const Row& row : rows) {
        GameFolder game("malformed_" + row.name);
        for (const auto& [name, bytes] : row.setup.files)
            game.WriteFile(name, std::string(bytes.begin(), bytes.end()));
        game.WriteFile("game.ini", row.setup.ini);
        RunResult r = game.Run({"--max-frames", "200"}, row.input);
        // 128 + n is a signal: a crash, never a clean end.
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name << ": " << r.stderrText;
        EXPECT_EQ(Boxes(r), row.boxes) << row.name;
        // Every failure box also speaks on stderr, in English, with the facts.
        for (const Box& box : row.boxes)
            for (const std::string& piece : box.said)
                EXPECT_NE(r.stderrText.find(piece), std::string::npos)
                    << row.name << ": no \"" << piece << "\" in: " << r.stderrText;
        // A start-up failure names the file the .ini's first line gives.
        std::string named = row.setup.ini.substr(0, row.setup.ini.find_first_of("\r\n"));
        named = named.substr(0, named.find('\0'));
        if (row.exitCode == 1 && !row.boxes.empty() && !named.empty()) {
            EXPECT_NE(r.stderrText.find(named), std::string::npos)
                << row.name << ": " << r.stderrText;
        }
        if (!row.stderrHas.empty()) {
            EXPECT_NE(r.stderrText.find(row.stderrHas), std::string::npos)
                << row.name << ": " << r.stderrText;
        }
        EXPECT_TRUE(r.stderrText.find("Sanitizer") == std::string::npos)
            << row.name << ": " << r.stderrText;
        EXPECT_EQ(outside.Take(), outside.snapshot)
            << row.name << " changed a file outside the game folder";
    }
}

}  // namespace
