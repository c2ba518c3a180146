// Game folders as players unpack them: empty folders the game saves into,
// links that stay inside, FIFOs, and the game beside the program when none is
// named. Each row plays a real game on such a folder and checks what the game
// saw and what it left; with VOMARIN_E2E_WEB the web player plays the same
// folder first and must leave the same (tests/web/e2e.sh).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/e2e.h"
#include "tests/support/web_twin.h"

namespace {

namespace fs = std::filesystem;

// Saves a four-byte block under `name`, reads it back, and shows both results
// (0: done, 1: failed); what was written is checked in the folder.
std::string SaveAndReadBack(const std::string& name) {
    return R"(
        CreateWorkBlock 1, 4
        WriteBlockDword 1, 0, 0x01020304
        WriteBlockFile 1, g0, ")" +
           name + R"("
        ReadBlockFile 2, g1, ")" +
           name + R"("
        ShowValueBox "v", g0
        ShowValueBox "v", g1
        EndAllTasks
)";
}

std::vector<std::string> Values(const RunResult& r) {
    std::vector<std::string> out;
    for (const LoggedEvent& e : r.All("messagebox")) out.push_back(e.Str("text"));
    return out;
}

const std::vector<std::string> kSaved = {"0", "0"};
// The game's own box when a save fails, then both results.
const std::vector<std::string> kRefused = {"ゲーム情報の保存に失敗しました。", "1", "1"};
const std::string kSavedBytes = "\x04\x03\x02\x01";

struct Layout {
    std::string name;
    std::vector<std::string> folders;                        // made empty
    std::vector<std::pair<std::string, std::string>> files;  // name, bytes
    std::vector<std::pair<std::string, std::string>> links;  // link name, its text
    std::vector<std::string> fifos;
    std::string saveAs;  // the game's name for its save
    std::vector<std::string> values;
    std::string stderrHas;                                   // empty: nothing may be refused
    std::vector<std::pair<std::string, std::string>> after;  // file, bytes
};

std::vector<Layout> Layouts() {
    return {
        // The game saves into its empty save/ folder, as it shipped.
        {"empty_save_folder",
         {"save"},
         {},
         {},
         {},
         "save\\\\Slot1.dat",
         kSaved,
         "",
         {{"save/Slot1.dat", kSavedBytes}}},
        // Empty folders the game never uses stay as they are.
        {"empty_folders_untouched",
         {"music", "movie/op", "save"},
         {},
         {},
         {},
         "save\\\\Slot1.dat",
         kSaved,
         "",
         {{"save/Slot1.dat", kSavedBytes}}},
        // A folder reached through a link that stays inside.
        {"save_folder_through_an_inside_link",
         {"data/save"},
         {},
         {{"save", "data/save"}},
         {},
         "save\\\\Slot1.dat",
         kSaved,
         "",
         {{"data/save/Slot1.dat", kSavedBytes}}},
        // A chain of links inside, ending at a file that is there.
        {"chain_of_inside_links",
         {},
         {{"sub/real.dat", "x"}},
         {{"first.dat", "second.dat"}, {"second.dat", "sub/../sub/real.dat"}},
         {},
         "first.dat",
         kSaved,
         "",
         {{"sub/real.dat", kSavedBytes}}},
        // A link to a folder outside: refused, nothing written there.
        {"save_folder_linked_outside",
         {},
         {},
         {{"save", ".."}},
         {},
         "save\\\\Slot1.dat",
         kRefused,
         "outside the game folder",
         {}},
        // A FIFO in the empty save folder where the save goes: refused at once.
        {"fifo_in_the_save_folder",
         {"save"},
         {},
         {},
         {"save/Slot1.dat"},
         "save\\\\Slot1.dat",
         kRefused,
         "not a regular file",
         {}},
    };
}

TEST(GameFolders, EveryLayoutPlaysAsItIs) {
    for (const Layout& l : Layouts()) {
        GameFolder game("layout_" + l.name);
        for (const std::string& f : l.folders) fs::create_directories(game.Path(f));
        for (const auto& [name, bytes] : l.files) {
            fs::create_directories(game.Path(name).parent_path());
            game.WriteFile(name, bytes);
        }
        for (const auto& [link, text] : l.links) fs::create_symlink(text, game.Path(link));
        for (const std::string& f : l.fifos) ASSERT_EQ(::mkfifo(game.Path(f).c_str(), 0644), 0);
        game.AddScripts({SaveAndReadBack(l.saveAs)});
        RunResult r = game.Run({"--max-frames", "100"});
        EXPECT_EQ(r.exitCode, 0) << l.name << "\n" << r.stderrText;
        EXPECT_EQ(Values(r), l.values) << l.name << "\n" << r.stderrText;
        if (l.stderrHas.empty()) {
            EXPECT_EQ(r.stderrText.find("refused"), std::string::npos) << l.name << r.stderrText;
        } else {
            EXPECT_NE(r.stderrText.find(l.stderrHas), std::string::npos) << l.name << r.stderrText;
        }
        for (const auto& [name, bytes] : l.after) EXPECT_EQ(game.ReadFile(name), bytes) << l.name;
        for (const std::string& f : l.folders)
            EXPECT_TRUE(fs::is_directory(game.Path(f))) << l.name << " " << f;
        for (const auto& [link, text] : l.links)
            EXPECT_TRUE(fs::is_symlink(game.Path(link))) << l.name << " " << link;
        for (const std::string& f : l.fifos) EXPECT_TRUE(fs::is_fifo(game.Path(f))) << l.name;
    }
}

// `program` in `dir` under the name `name`: a link of the same file where the
// file system allows it, else a copy; either way the program finds itself there.
void PlaceProgram(const fs::path& program, const fs::path& at) {
    std::error_code ec;
    fs::create_hard_link(program, at, ec);
    if (ec) fs::copy_file(program, at, fs::copy_options::overwrite_existing);
}

struct Beside {
    std::string name;
    bool iniBeside;  // player.ini beside the program
    int exitCode;
    std::vector<std::string> values;
};

// No GAME: a program named `player` plays player.ini beside itself; with none
// there, the start-up box names the file it looked for.
TEST(GameFolders, WithoutAGameTheOneBesideTheProgramPlays) {
    const std::vector<Beside> rows = {
        {"ini_beside", true, 0, kSaved},
        {"nothing_beside", false, 1, {"dir/player.ini が見つかりません"}},
    };
    for (const Beside& row : rows) {
        GameFolder game("beside_" + row.name);
        fs::create_directories(game.Path("save"));
        game.AddScripts({SaveAndReadBack("save\\\\Slot1.dat")});
        if (row.iniBeside)
            fs::rename(game.Path("game.ini"), game.Path("player.ini"));
        else
            fs::remove(game.Path("game.ini"));
        const fs::path log = game.Path("events.jsonl");
        const std::string args = " --headless --max-frames 100 --events " +
                                 ShellQuote(log.string()) + " --config-dir " +
                                 ShellQuote(game.Path("config").string());
        const fs::path program = game.Path("player");
        std::optional<WebTwinRun> web;
        if (std::string runner = WebTwinProgram(); !runner.empty()) {
            PlaceProgram(runner, program);
            web = RunWebTwin(program.string(), args, game.Dir());
            fs::remove(program);
            fs::remove(web->left / "player");
        }
        PlaceProgram(BuildPath("vomarin"), program);
        std::string out, err;
        int code = RunCommand(ShellQuote(program.string()) + args + " </dev/null", &out, &err);
        fs::remove(program);
        if (web) ExpectSameAsWebTwin(game.Dir(), code, out, err, *web);

        RunResult r;
        r.exitCode = code;
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (auto e = ParseEventLine(line)) r.events.push_back(*e);
        EXPECT_EQ(code, row.exitCode) << row.name << "\n" << err;
        std::vector<std::string> values = Values(r);
        // The start-up box names the whole path: compare from the folder's own name.
        for (std::string& v : values)
            if (size_t at = v.find(game.Dir().string()); at != std::string::npos)
                v.replace(at, game.Dir().string().size(), "dir");
        EXPECT_EQ(values, row.values) << row.name << "\n" << err;
        if (row.iniBeside) {
            EXPECT_EQ(game.ReadFile("save/Slot1.dat"), kSavedBytes) << row.name;
        }
    }
}

}  // namespace
