// A downloaded game folder is the attacker: links that tar and unzip restore,
// FIFOs named like save files, playlists naming files elsewhere. Each row runs
// the real engine on such a folder inside a temporary home and checks what the
// game saw (its boxes and results), the line the player was told, and that
// nothing outside the folder was read into the game or changed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

struct Box {
    std::string caption, text;
    bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
    return out << "[" << b.caption << "|" << b.text << "]";
}

Box Value(const std::string& text) {
    return {"v", text};
}
Box SaveFailed() {
    return {"エラー", "ゲーム情報の保存に失敗しました。"};
}
// The "SCI System Data Error" box of a file error in `command` (the rows
// compare its caption, command and message; offsets depend on the script).
Box FileError(const std::string& command) {
    return {"SCI System Data Error", "Command:$" + command + " ファイルエラー"};
}

// A data-error box as FileError describes it; every other box as it is.
Box Comparable(const Box& b) {
    if (b.caption != "SCI System Data Error") return b;
    size_t at = b.text.find("Command:$");
    size_t end = b.text.find('\n', at);
    size_t last = b.text.rfind('\n');
    if (at == std::string::npos || end == std::string::npos || last == std::string::npos) return b;
    return {b.caption, b.text.substr(at, end - at) + " " + b.text.substr(last + 1)};
}

// The game folder <home>/games/game: "../.." from inside it is the home folder.
struct Attack {
    std::string name;
    std::vector<std::pair<std::string, std::string>> links;  // link name, target
    std::vector<std::pair<std::string, std::string>> files;  // below the game folder
    std::vector<std::string> fifos;
    std::string script;
    std::vector<Box> boxes;
    std::string stderrHas;                                   // empty: no refusal may be reported
    std::vector<std::pair<std::string, std::string>> after;  // file below the game folder, bytes
};

constexpr const char* kPrecious = "PRECIOUS";
const std::string kOpenSystem = "AssignText s0, \"\"\nOpenSystem 320, 240, 1, 4, s0, g0\n";

std::vector<Attack> Attacks() {
    const std::string save = R"(
        CreateWorkBlock 1, 4
        WriteBlockDword 1, 0, 0x01020304
)";
    return {
        {"bashrc_through_folder_link",
         {{"h", "../.."}},
         {},
         {},
         save + "WriteBlockFile 1, g0, \"h\\\\.bashrc\"\nShowValueBox \"v\", g0\nEndAllTasks\n",
         {SaveFailed(), Value("1")},
         "outside the game folder",
         {}},
        {"bashrc_through_file_link",
         {{"save.dat", "../../.bashrc"}},
         {},
         {},
         save + "WriteBlockFile 1, g0, \"save.dat\"\nShowValueBox \"v\", g0\nEndAllTasks\n",
         {SaveFailed(), Value("1")},
         "outside the game folder",
         {}},
        {"passwd_read_through_absolute_link",
         {{"passwd", "/etc/passwd"}},
         {},
         {},
         "ReadBlockFile 1, g0, \"passwd\"\nShowValueBox \"v\", g0\nEndAllTasks\n",
         {Value("1")},
         "outside the game folder",
         {}},
        {"home_read_through_dotdot_in_a_link",
         {{"sneaky", "sub/../../.."}},
         {{"sub/x", ""}},
         {},
         "ReadBlockFile 1, g0, \"sneaky/.bashrc\"\nShowValueBox \"v\", g0\nEndAllTasks\n",
         {Value("1")},
         "outside the game folder",
         {}},
        {"image_archive_outside",
         {{"pics.arc", "../../pics.arc"}},
         {},
         {},
         kOpenSystem +
             "OpenImageArchive 0, g1, \"pics.arc\"\nShowValueBox \"v\", g1\nEndAllTasks\n",
         {FileError("700")},
         "outside the game folder",
         {}},
        {"sound_archive_outside",
         {{"snd.arc", "../../pics.arc"}},
         {},
         {},
         kOpenSystem + "OpenAudioArchive 0, g1, \"snd.arc\"\nShowValueBox \"v\", g1\nEndAllTasks\n",
         {FileError("721")},
         "outside the game folder",
         {}},
        // Links that stay inside keep working, for folders and for files.
        {"links_inside_still_work",
         {{"saves", "data/saves"}, {"last.dat", "data/saves/slot1.dat"}},
         {{"data/saves/keep", ""}},
         {},
         save + R"(
        WriteBlockFile 1, g0, "saves\\slot1.dat"
        ReadBlockFile 2, g1, "last.dat"
        ReadBlockDword 2, 0, g2
        WriteBlockFile 1, g3, "last.dat"
        ShowValueBox "v", g0
        ShowValueBox "v", g1
        ShowValueBox "v", g2
        ShowValueBox "v", g3
        EndAllTasks
)",
         {Value("0"), Value("0"), Value("16909060"), Value("0")},
         "",
         {{"data/saves/slot1.dat", "\x04\x03\x02\x01"}}},
        // A FIFO never blocks the engine: it is refused at once, for reading
        // and for writing, and stays a FIFO.
        {"fifo_save",
         {},
         {},
         {"slot.dat"},
         save + R"(
        ReadBlockFile 2, g0, "slot.dat"
        WriteBlockFile 1, g1, "slot.dat"
        ShowValueBox "v", g0
        ShowValueBox "v", g1
        EndAllTasks
)",
         {SaveFailed(), Value("1"), Value("1")},
         "not a regular file",
         {}},
        {"folder_named_like_a_save",
         {},
         {{"slot.dat/inner", "x"}},
         {},
         "ReadBlockFile 2, g0, \"slot.dat\"\nShowValueBox \"v\", g0\nEndAllTasks\n",
         {Value("1")},
         "not a regular file",
         {}},
        {"link_loop",
         {{"a.dat", "b.dat"}, {"b.dat", "a.dat"}},
         {},
         {},
         "ReadBlockFile 2, g0, \"a.dat\"\nShowValueBox \"v\", g0\nEndAllTasks\n",
         {Value("1")},
         "a.dat",
         {}},
    };
}

std::vector<Box> Boxes(const RunResult& r) {
    std::vector<Box> out;
    for (const LoggedEvent& e : r.All("messagebox"))
        out.push_back(Comparable({e.Str("caption"), e.Str("text")}));
    return out;
}

TEST(Security, AGameFolderCannotReachOutsideItself) {
    for (const Attack& a : Attacks()) {
        GameFolder game("home/games/" + a.name);
        const fs::path home = game.Dir().parent_path().parent_path();
        std::ofstream(home / ".bashrc") << kPrecious;
        std::ofstream(home / "pics.arc") << std::string(64, '\0');
        for (const auto& [name, bytes] : a.files) game.WriteFile(name, bytes);
        for (const auto& [link, target] : a.links) fs::create_symlink(target, game.Path(link));
        for (const std::string& f : a.fifos) ASSERT_EQ(::mkfifo(game.Path(f).c_str(), 0644), 0);
        game.AddScripts({a.script});

        const auto start = std::chrono::steady_clock::now();
        RunResult r = game.Run({"--max-frames", "200"});
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
        EXPECT_LT(seconds.count(), 20.0) << a.name << " hung";
        EXPECT_EQ(Boxes(r), a.boxes) << a.name << ": " << r.stderrText;
        if (a.stderrHas.empty()) {
            EXPECT_EQ(r.stderrText.find("refused"), std::string::npos)
                << a.name << ": " << r.stderrText;
        } else {
            EXPECT_NE(r.stderrText.find(a.stderrHas), std::string::npos)
                << a.name << ": " << r.stderrText;
        }
        EXPECT_EQ(ReadAll(home / ".bashrc"), kPrecious) << a.name;
        EXPECT_FALSE(fs::is_symlink(home / ".bashrc")) << a.name;
        for (const auto& [name, bytes] : a.after) EXPECT_EQ(game.ReadFile(name), bytes) << a.name;
        for (const auto& [link, target] : a.links)
            EXPECT_TRUE(fs::is_symlink(game.Path(link))) << a.name << " " << link;
        for (const std::string& f : a.fifos) EXPECT_TRUE(fs::is_fifo(game.Path(f))) << a.name;
    }
}

// The script archive the .ini names is opened the same way: one that leads
// outside is as missing, with its start-up box.
TEST(Security, AScriptArchiveOutsideTheFolderIsNotStarted) {
    GameFolder game("home/games/scripts_outside");
    game.AddScripts({"ShowValueBox \"v\", 7\nEndAllTasks\n"}, "real.arc");
    const fs::path home = game.Dir().parent_path().parent_path();
    fs::rename(game.Path("real.arc"), home / "real.arc");
    fs::create_symlink("../../real.arc", game.Path("scripts.arc"));
    game.WriteIni("scripts.arc");
    RunResult r = game.Run({"--max-frames", "50"});
    EXPECT_EQ(r.exitCode, 1) << r.stderrText;
    EXPECT_EQ(Boxes(r), (std::vector<Box>{{"起動エラー", "game が見つかりません"}}))
        << r.stderrText;
    EXPECT_NE(r.stderrText.find("outside the game folder"), std::string::npos) << r.stderrText;
}

// A playlist naming a file elsewhere lists a data track in its place, with a line.
TEST(Security, PlaylistNamesStayInsideTheTrackFolder) {
    GameFolder game("home/games/playlist");
    game.AddScripts({"EndAllTasks\n"});
    const fs::path home = game.Dir().parent_path().parent_path();
    std::ofstream(home / "outside.wav") << "RIFF";
    game.WriteFile("cd/inside.wav", "RIFF");
    fs::create_symlink("../../../outside.wav", game.Path("cd/linked.wav"));
    game.WriteFile("cd/playlist.txt",
                   "inside.wav\n/etc/passwd\n../../../outside.wav\nlinked.wav\n..\\outside.wav\n"
                   "inside.wav\n");
    std::string out, err;
    int code = RunCommand(
        ShellQuote(BuildPath("vomarin")) + " --list-tracks " + ShellQuote(game.Dir().string()),
        &out, &err);
    EXPECT_EQ(code, 0) << err;
    EXPECT_EQ(out, "folder " + game.Path("cd").string() +
                       "\n01 inside.wav\n02 (data track)\n03 (data track)\n04 (data track)\n"
                       "05 (data track)\n06 inside.wav\n")
        << err;
    for (const char* name :
         {"/etc/passwd", "../../../outside.wav", "linked.wav", "..\\outside.wav"})
        EXPECT_NE(err.find(name), std::string::npos) << name << ": " << err;
}

}  // namespace
