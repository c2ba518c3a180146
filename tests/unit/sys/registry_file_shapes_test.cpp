// Settings files of every shape a crafted or damaged file can take: keys
// nested far deeper than the registry allows, names past its limits, headers
// that repeat. Each is refused at parse (and then moved aside by the store) or
// read and written back no larger than a small multiple of what was read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/settings_file_store.h"
#include "platform/win32_ids.h"
#include "sys/registry_text.h"

namespace {

namespace fs = std::filesystem;

// "[k\k\...\k]" with `depth` components, each `name`, then a value line.
std::string DeepKey(size_t depth, const std::string& name = "k", bool withValue = true) {
    std::string line = "[";
    for (size_t i = 0; i < depth; ++i) {
        if (i) line += '\\';
        line += name;
    }
    line += "]\n";
    if (withValue) line += "\"v\"=dword:00000001\n";
    return line;
}

// Every prefix of a deep key as its own header: the file that made the old
// writer grow quadratically (each header repeats the path above it).
std::string EveryLevel(size_t depth) {
    std::string text;
    for (size_t d = 1; d <= depth; ++d) text += DeepKey(d, "k", false);
    return text;
}

size_t Depth(const SettingsKey& root) {
    size_t depth = 0;
    for (const SettingsKey* k = &root; !k->subkeys.empty(); k = &k->subkeys.front()) ++depth;
    return depth;
}

struct ShapeCase {
    std::string name;
    std::string text;
    bool parses;
    std::string reason;  // part of the parse error
    size_t depth;        // of the first chain of keys, when it parses
};

std::vector<ShapeCase> Shapes() {
    const std::string name255(255, 'n'), name256(256, 'n');
    std::string escaped255;
    for (int i = 0; i < 255; ++i) escaped255 += "%E3";  // 765 bytes written, 255 read
    return {
        {"one_level", DeepKey(1), true, "", 1},
        {"512_levels", DeepKey(512), true, "", 512},
        {"513_levels", DeepKey(513), false, "deeper than 512", 0},
        {"10000_levels_20kb", DeepKey(10000), false, "deeper than 512", 0},
        {"40000_levels_80kb", DeepKey(40000), false, "deeper than 512", 0},
        {"every_level_to_512", EveryLevel(512), true, "", 512},
        {"every_level_to_10000", EveryLevel(10000), false, "deeper than 512", 0},
        {"name_255_bytes", "[" + name255 + "]\n", true, "", 1},
        {"name_256_bytes", "[" + name256 + "]\n", false, "longer than 255", 0},
        {"escaped_name_255_bytes", "[a\\" + escaped255 + "]\n", true, "", 2},
        {"escaped_name_256_bytes", "[a\\" + escaped255 + "%41]\n", false, "longer than 255", 0},
        {"value_name_16383", "[a]\n\"" + std::string(16383, 'v') + "\"=dword:00000001\n", true, "",
         1},
        {"value_name_16384", "[a]\n\"" + std::string(16384, 'v') + "\"=dword:00000001\n", false,
         "longer than 16383", 0},
        {"512_levels_of_long_names", DeepKey(512, name255), true, "", 512},
    };
}

TEST(SettingsFileShapes, DeepOrLongKeysAreRefusedAndWhatIsReadWritesBackSmall) {
    for (const ShapeCase& c : Shapes()) {
        SettingsKey root;
        std::string error;
        bool parsed = ParseSettingsFile(c.text, root, error);
        ASSERT_EQ(parsed, c.parses) << c.name << ": " << error;
        if (!parsed) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
            continue;
        }
        EXPECT_EQ(Depth(root), c.depth) << c.name;
        const std::string written = FormatSettingsFile(root);
        // The comment header, then never more than three bytes for each byte
        // read (a byte written %XX) plus a line feed per line.
        const size_t header = FormatSettingsFile(SettingsKey{}).size();
        EXPECT_LE(written.size(), header + 3 * c.text.size() + 2) << c.name;
        SettingsKey again;
        ASSERT_TRUE(ParseSettingsFile(written, again, error)) << c.name << ": " << error;
        EXPECT_EQ(FormatSettingsFile(again), written) << c.name;
    }
}

// Through the store: a file over the limits is moved aside as damaged and the
// game starts with empty settings that it can write again.
TEST(SettingsFileShapes, TheStoreMovesATooDeepFileAsideAndGoesOn) {
    const fs::path dir =
        fs::temp_directory_path() / ("vomarin-shapes-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string path = (dir / "game.reg").string();
    for (size_t depth : {513u, 40000u}) {
        std::ofstream(path, std::ios::binary) << DeepKey(depth);
        SettingsFileStore store(path);
        EXPECT_FALSE(store.KeyExists("k")) << depth;
        std::vector<std::string> aside;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with("game.reg.corrupt-"))
                aside.push_back(e.path().string());
        ASSERT_EQ(aside.size(), 1u) << depth;
        EXPECT_EQ(fs::file_size(aside[0]), DeepKey(depth).size()) << depth;
        const uint8_t one[4] = {1, 0, 0, 0};
        EXPECT_EQ(store.SetValue("Software\\Ovra\\Game", "n", win32::REG_DWORD, one, 4),
                  win32::ERROR_SUCCESS);
        fs::remove(aside[0]);
        fs::remove(path);
    }
    fs::remove_all(dir);
}

// Scripts' key paths meet the same limits: a path deeper than the registry
// allows, or with a name too long, names no key and creates none.
TEST(SettingsFileShapes, TheStoreRefusesKeysPastTheRegistrysLimits) {
    const fs::path dir =
        fs::temp_directory_path() / ("vomarin-limits-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const std::string path = (dir / "game.reg").string();
    SettingsFileStore store(path);
    const uint8_t one[4] = {1, 0, 0, 0};
    struct Row {
        std::string key;
        long result;
    };
    auto deep = [](size_t n) {
        std::string k = "a";
        for (size_t i = 1; i < n; ++i) k += "\\a";
        return k;
    };
    for (const Row& r : std::initializer_list<Row>{
             {deep(512), win32::ERROR_SUCCESS},
             {deep(513), win32::ERROR_FILE_NOT_FOUND},
             {std::string(255, 'k'), win32::ERROR_SUCCESS},
             {std::string(256, 'k'), win32::ERROR_FILE_NOT_FOUND},
         }) {
        EXPECT_EQ(store.SetValue(r.key, "v", win32::REG_DWORD, one, 4), r.result) << r.key.size();
        EXPECT_EQ(store.CreateKey(r.key), r.result) << r.key.size();
    }
    // What was kept reads back from the file.
    SettingsFileStore again(path);
    EXPECT_TRUE(again.KeyExists(deep(512)));
    EXPECT_FALSE(again.KeyExists(deep(513)));
    fs::remove_all(dir);
}

// The store's folder and files are the player's own.
TEST(SettingsFileShapes, TheFolderAndFilesArePrivate) {
    const fs::path dir =
        fs::temp_directory_path() / ("vomarin-private-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ASSERT_TRUE(EnsureSettingsFolder((dir / "a" / "b").string() + "/"));
    SettingsFileStore store((dir / "a" / "b" / "game.reg").string());
    const uint8_t one[4] = {1, 0, 0, 0};
    ASSERT_EQ(store.SetValue("k", "v", win32::REG_DWORD, one, 4), win32::ERROR_SUCCESS);
    struct Row {
        fs::path path;
        mode_t mode;
    };
    for (const Row& r : std::initializer_list<Row>{{dir / "a", 0700},
                                                   {dir / "a" / "b", 0700},
                                                   {dir / "a" / "b" / "game.reg", 0600},
                                                   {dir / "a" / "b" / "game.reg.lock", 0600}}) {
        struct stat st {};
        ASSERT_EQ(::stat(r.path.c_str(), &st), 0) << r.path;
        EXPECT_EQ(st.st_mode & 0777, r.mode) << r.path;
    }
    fs::remove_all(dir);
}

// A settings file kept elsewhere and linked into the config folder stays
// where it is: writes replace the link's target, the link stays a link.
TEST(SettingsFileShapes, ALinkedSettingsFileIsWrittenThrough) {
    const fs::path dir =
        fs::temp_directory_path() / ("vomarin-linked-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink("../elsewhere/real.reg", dir / "config" / "game.reg");
    const uint8_t one[4] = {1, 0, 0, 0};
    {
        SettingsFileStore store((dir / "config" / "game.reg").string());
        ASSERT_EQ(store.SetValue("k", "v", win32::REG_DWORD, one, 4), win32::ERROR_SUCCESS);
        ASSERT_EQ(store.SetValue("k", "w", win32::REG_DWORD, one, 4), win32::ERROR_SUCCESS);
    }
    EXPECT_TRUE(fs::is_symlink(dir / "config" / "game.reg"));
    std::ifstream in(dir / "elsewhere" / "real.reg");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("\"w\"=dword:00000001"), std::string::npos) << text.str();
    SettingsFileStore again((dir / "config" / "game.reg").string());
    EXPECT_TRUE(again.KeyExists("k"));
    fs::remove_all(dir);
}

}  // namespace

namespace {

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// What is in the settings file's place decides what the player is told, once
// however often the game reads or writes: a folder or a FIFO there is not
// read (and never blocks), writes into a folder that cannot exist are lost.
TEST(SettingsFileShapes, AnUnusableSettingsFileIsToldOnceAndNeverBlocks) {
    const fs::path dir =
        fs::temp_directory_path() / ("vomarin-unusable-" + std::to_string(::getpid()));
    struct Row {
        std::string name;
        std::function<std::string()> make;  // gives the settings file's path
        std::string line;
    };
    const std::vector<Row> rows = {
        {"a_folder",
         [&] {
             fs::create_directories(dir / "game.reg");
             return (dir / "game.reg").string();
         },
         "it is a folder"},
        {"a_fifo",
         [&] {
             fs::create_directories(dir);
             ::mkfifo((dir / "game.reg").c_str(), 0600);
             return (dir / "game.reg").string();
         },
         "it is not a regular file"},
        {"a_folder_that_is_a_file",
         [&] {
             fs::create_directories(dir);
             std::ofstream(dir / "file") << "x";
             return (dir / "file" / "game.reg").string();
         },
         "changes are not saved"},
    };
    for (const Row& row : rows) {
        fs::remove_all(dir);
        const std::string path = row.make();
        ::testing::internal::CaptureStderr();
        {
            SettingsFileStore store(path);
            const uint8_t one[4] = {1, 0, 0, 0};
            for (int i = 0; i < 5; ++i) {
                EXPECT_FALSE(store.KeyExists("k")) << row.name;
                EXPECT_NE(store.SetValue("k", "v", win32::REG_DWORD, one, 4), win32::ERROR_SUCCESS)
                    << row.name;
            }
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(err, row.line), 1u) << row.name << ": " << err;
        EXPECT_EQ(Count(err, "\n"), 1u) << row.name << ": " << err;
    }
    fs::remove_all(dir);
}

}  // namespace
