/*
 * Checks a registry-like settings store that lives in one text file. Most tests write through one
 * SettingsFileStore and read back through a second one opened on the same path, so an answer has
 * to come from the file and not from the first object's memory. The fixture gives each test its
 * own temporary folder, and its Set, Get and Subkeys helpers turn store calls into values that
 * compare easily. The remaining tests cover the text parser with its formatter, and the functions
 * that choose where the file lies.
 */
#include "engine/settings_file_store.h"
#include "sys/registry_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win32_ids.h"

namespace {

namespace fs = std::filesystem;
using namespace win32;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds no terminator, so Bytes("upper") is five bytes. Data holding a zero byte is passed as a
// std::string with an explicit length, because a plain literal is cut at its first zero.
std::vector<uint8_t> Bytes(std::string_view s) {
    return {s.begin(), s.end()};
}

class SettingsFileStoreTest : public ::testing::Test {
protected:
    SettingsFileStoreTest() {
        std::string pattern = (fs::temp_directory_path() / "vomarin-settings-XXXXXX").string();
        // mkdtemp overwrites the six X characters in place, so it needs the writable string, and
        // returns that same buffer, which dir copies.
        dir = mkdtemp(pattern.data());
        path = dir + "/sub/game.settings";  // the folder is created at the first write
    }
    ~SettingsFileStoreTest() override { fs::remove_all(dir); }

    static long Set(SettingsStore& s, std::string_view key, std::string_view name, uint32_t type,
                    const std::vector<uint8_t>& data) {
        return s.SetValue(key, name, type, data.data(), uint32_t(data.size()));
    }
    // The value's bytes, or the error code as text so a failing row shows it.
    static std::string Get(SettingsStore& s, std::string_view key, std::string_view name,
                           uint32_t* typeOut = nullptr) {
        // The longest value read through here has 513 bytes (two runs of all 256 byte values and a
        // zero), so it fits.
        uint8_t buf[1024];
        uint32_t type = 0, size = 0;
        long r = s.QueryValue(key, name, type, buf, sizeof buf, size);
        if (r != ERROR_SUCCESS) return "error " + std::to_string(r);
        // Set on success alone: after an error the caller's variable keeps what it had.
        if (typeOut) *typeOut = type;
        return std::string(reinterpret_cast<char*>(buf), size);
    }
    // Lets a test read from a temporary store. Inside, s is a named variable and therefore an
    // lvalue, so the call picks the overload above and does not recurse.
    static std::string Get(SettingsStore&& s, std::string_view key, std::string_view name) {
        return Get(s, key, name);
    }
    std::vector<std::string> Subkeys(SettingsStore& s, std::string_view key) {
        std::vector<std::string> names;
        EXPECT_EQ(s.EnumerateSubkeys(key, names), ERROR_SUCCESS) << key;
        return names;
    }
    std::vector<std::string> FilesInFolder() {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(fs::path(path).parent_path()))
            names.push_back(e.path().filename().string());
        return names;
    }

    std::string dir, path;
};

// A name is matched without regard to ASCII case, while the file keeps the spelling that created
// it: the second Set changes 7 to 9 under the old names "Game" and "Volume" and makes no second
// entry.
TEST_F(SettingsFileStoreTest, NamesCompareWithoutAsciiCaseAndKeepTheirCase) {
    SettingsFileStore store(path);
    ASSERT_EQ(Set(store, "Software\\Ovra\\Game", "Volume", REG_DWORD, {7, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Set(store, "SOFTWARE\\ovra\\GAME", "VOLUME", REG_DWORD, {9, 0, 0, 0}), ERROR_SUCCESS);
    // Bytes of other code pages are never folded: 0xC1 and 0xE1 are two names.
    ASSERT_EQ(Set(store, "Software\\Ovra\\Game", "\xC1", REG_SZ, Bytes("upper")), ERROR_SUCCESS);
    // 0xE1 is 0xC1 plus 0x20, the same distance as between 'A' and 'a', so a fold that ignored the
    // ASCII range would let this write replace the one before.
    ASSERT_EQ(Set(store, "Software\\Ovra\\Game", "\xE1", REG_SZ, Bytes("lower")), ERROR_SUCCESS);

    SettingsFileStore again(path);
    // A DWORD is four bytes with the lowest first, so 9 reads as 09 00 00 00; the length 4 keeps
    // the zeros that a literal alone would drop.
    EXPECT_EQ(Get(again, "software\\OVRA\\game", "volume"), std::string("\x09\0\0\0", 4));
    EXPECT_EQ(Get(again, "Software\\Ovra\\Game", "\xC1"), "upper");
    EXPECT_EQ(Get(again, "Software\\Ovra\\Game", "\xE1"), "lower");
    EXPECT_EQ(Subkeys(again, "software"), std::vector<std::string>{"Ovra"});
    std::string text = ReadAll(path);
    EXPECT_NE(text.find("[Software\\Ovra\\Game]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Volume\"=dword:00000009"), std::string::npos) << text;
}

TEST_F(SettingsFileStoreTest, ReadsGiveTheStoredBytesAndTypeWhateverWasAsked) {
    SettingsFileStore store(path);
    struct Row {
        const char* name;
        uint32_t type;
        std::string data;
    };
    // Type 7 is stored and returned as a bare number next to the named types, and the last row is
    // a value that exists with no bytes at all.
    const Row rows[] = {
        {"text", REG_SZ, std::string("12\0", 3)},
        {"number", REG_DWORD, std::string("\x2a\0\0\0", 4)},
        {"blob", REG_BINARY, std::string("\x00\xff\x10", 3)},
        {"odd", 7, std::string("a\0b\0\0", 5)},
        {"empty", REG_BINARY, std::string()},
    };
    for (const Row& r : rows)
        ASSERT_EQ(Set(store, "K", r.name, r.type, Bytes(r.data)), ERROR_SUCCESS) << r.name;
    SettingsFileStore again(path);
    for (const Row& r : rows) {
        uint32_t type = 0;
        EXPECT_EQ(Get(again, "K", r.name, &type), r.data) << r.name;
        EXPECT_EQ(type, r.type) << r.name;
    }
    // A string fits a four-byte buffer: the type asked for is no filter.
    uint8_t four[4] = {};
    uint32_t type = 0, size = 0;
    EXPECT_EQ(again.QueryValue("K", "text", type, four, 4, size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 3u);
}

// A caller can learn the needed size from the failed call: size becomes 10, the full length, while
// the 'x' bytes show that not even a part was copied.
TEST_F(SettingsFileStoreTest, ALargerValueThanTheBufferIsMoreDataAndLeavesTheBuffer) {
    SettingsFileStore store(path);
    ASSERT_EQ(Set(store, "K", "ten", REG_BINARY, Bytes("0123456789")), ERROR_SUCCESS);
    uint8_t buf[4] = {'x', 'x', 'x', 'x'};
    uint32_t type = 0, size = 0;
    EXPECT_EQ(store.QueryValue("K", "ten", type, buf, 4, size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 4), "xxxx");
}

// The empty name is written as a bare @, so a value really named "@" must take another form in the
// file or the two would merge on reading.
TEST_F(SettingsFileStoreTest, TheDefaultValueIsTheEmptyNameAndNotAValueCalledAt) {
    SettingsFileStore store(path);
    ASSERT_EQ(Set(store, "K", "", REG_SZ, Bytes(std::string("def\0", 4))), ERROR_SUCCESS);
    ASSERT_EQ(Set(store, "K", "@", REG_SZ, Bytes(std::string("at\0", 3))), ERROR_SUCCESS);
    SettingsFileStore again(path);
    EXPECT_EQ(Get(again, "K", ""), std::string("def\0", 4));
    EXPECT_EQ(Get(again, "K", "@"), std::string("at\0", 3));
    std::string text = ReadAll(path);
    // The sz form shows the text without its final zero byte, and reading puts it back: four bytes
    // are stored, three characters stand in the file, four bytes return.
    EXPECT_NE(text.find("\n@=sz:\"def\"\n"), std::string::npos) << text;
}

TEST_F(SettingsFileStoreTest, WritesCreateMissingKeysAndReadsDoNot) {
    SettingsFileStore store(path);
    // Error 2 is ERROR_FILE_NOT_FOUND. The failed read must leave no trace, neither a key in the
    // store nor a file on disk.
    EXPECT_EQ(Get(store, "A\\B\\C", "v"), "error 2");
    EXPECT_FALSE(store.KeyExists("A"));
    EXPECT_FALSE(fs::exists(path));
    ASSERT_EQ(Set(store, "A\\B\\C", "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    SettingsFileStore again(path);
    EXPECT_TRUE(again.KeyExists("A"));
    EXPECT_TRUE(again.KeyExists("a\\b\\"));  // one trailing '\' names the same key
    EXPECT_EQ(Get(again, "A\\B\\C", "missing"), "error 2");
    EXPECT_EQ(again.CreateKey("A\\Empty"), ERROR_SUCCESS);
    EXPECT_TRUE(SettingsFileStore(path).KeyExists("A\\Empty"));  // an empty key is kept too
}

TEST_F(SettingsFileStoreTest, PathsWithEmptyComponentsNameNoKey) {
    SettingsFileStore store(path);
    // In turn: an empty first part, an empty middle, a lone separator, and two separators at the
    // end, where one would be allowed.
    for (std::string_view bad : {"\\A", "A\\\\B", "\\", "A\\\\"}) {
        EXPECT_NE(Set(store, bad, "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS) << bad;
        EXPECT_FALSE(store.KeyExists(bad)) << bad;
    }
    // A refused path must not leave its valid beginning behind, so none of the writes above may
    // have created A.
    EXPECT_FALSE(store.KeyExists("A"));
    // ".." is a key name like any other.
    ASSERT_EQ(Set(store, "Software\\Ovra\\..\\..", "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // Were ".." resolved as a step to the parent, the value would have gone to the root and
    // Software\Ovra would have no child.
    EXPECT_EQ(Subkeys(store, "Software\\Ovra"), std::vector<std::string>{".."});
    EXPECT_EQ(Subkeys(store, "Software"), std::vector<std::string>{"Ovra"});
}

TEST_F(SettingsFileStoreTest, DeleteRemovesLeafKeysOnly) {
    SettingsFileStore store(path);
    ASSERT_EQ(Set(store, "R\\Parent\\Child", "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Set(store, "R\\Leaf", "v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    struct Row {
        const char* key;
        long result;
    };
    // The rows depend on their order: R\Parent is denied while it has a child, and the same call
    // succeeds in the last row because the row before removed that child. The empty path means the
    // root, which cannot be deleted.
    for (auto [key, result] : std::initializer_list<Row>{{"R\\Parent", ERROR_ACCESS_DENIED},
                                                         {"R\\Missing", ERROR_FILE_NOT_FOUND},
                                                         {"Nowhere\\X", ERROR_FILE_NOT_FOUND},
                                                         {"", ERROR_ACCESS_DENIED},
                                                         {"r\\LEAF", ERROR_SUCCESS},
                                                         {"R\\Parent\\Child", ERROR_SUCCESS},
                                                         {"R\\Parent", ERROR_SUCCESS}})
        EXPECT_EQ(store.DeleteKey(key), result) << key;
    SettingsFileStore again(path);
    EXPECT_TRUE(again.KeyExists("R"));
    EXPECT_TRUE(Subkeys(again, "R").empty());
}

TEST_F(SettingsFileStoreTest, SubkeysEnumerateInOneOrderOnEveryRun) {
    SettingsFileStore store(path);
    for (const char* name : {"b", "A", "c", "a1", "B2"})
        ASSERT_EQ(store.CreateKey(std::string("K\\") + name), ERROR_SUCCESS) << name;
    // The order ignores ASCII case. Comparing raw bytes would give A, B2, a1, b, c, because
    // capitals come before small letters.
    const std::vector<std::string> expected = {"A", "a1", "b", "B2", "c"};
    EXPECT_EQ(Subkeys(store, "K"), expected);
    EXPECT_EQ(Subkeys(*std::make_unique<SettingsFileStore>(path), "K"), expected);
    std::vector<std::string> names;
    EXPECT_EQ(store.EnumerateSubkeys("Missing", names), ERROR_FILE_NOT_FOUND);
}

TEST_F(SettingsFileStoreTest, EveryByteOfNamesAndValuesSurvivesTheFile) {
    SettingsFileStore store(path);
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    // Key names hold every byte but the separator, value names every byte; 'A'
    // and 'a' would be one name, so the lower-case letters get their own key.
    auto keyOf = [](int i) {
        std::string key = (i >= 'a' && i <= 'z') ? "Lower" : "Other";
        if (i != '\\') key += "\\k" + std::string(1, char(i)) + "k";
        return key;
    };
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(Set(store, keyOf(i), "v" + std::string(1, char(i)), REG_BINARY, {uint8_t(i)}),
                  ERROR_SUCCESS)
            << i;
    ASSERT_EQ(Set(store, "All", "text", REG_SZ, Bytes(all + all + '\0')), ERROR_SUCCESS);
    ASSERT_EQ(Set(store, "All", "blob", REG_BINARY, Bytes(all)), ERROR_SUCCESS);
    // substr(1) leaves out the zero byte, giving a name of 255 bytes that includes quotes, %, =
    // and brackets, which have a meaning in the file's syntax.
    ASSERT_EQ(Set(store, "All", all.substr(1), REG_DWORD, {1, 2, 3, 4}), ERROR_SUCCESS);
    std::string text = ReadAll(path);
    for (char c : text)
        ASSERT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "raw byte " << int(uint8_t(c));

    SettingsFileStore again(path);
    for (int i = 0; i < 256; ++i) {
        EXPECT_TRUE(again.KeyExists(keyOf(i))) << i;
        EXPECT_EQ(Get(again, keyOf(i), "v" + std::string(1, char(i))), std::string(1, char(i)))
            << i;
    }
    EXPECT_EQ(Get(again, "All", "text"), all + all + '\0');
    EXPECT_EQ(Get(again, "All", "blob"), all);
    EXPECT_EQ(Get(again, "All", all.substr(1)), "\1\2\3\4");
}

TEST_F(SettingsFileStoreTest, AHandWrittenFileIsRead) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the store opens it.
    std::ofstream(path) << "; edited by hand\r\n"
                           "[Software\\Ovra\\Game]  \r\n"
                           "@=sz:\"100%25 %82%A0\"\n"
                           "\"Count\"=dword:2A\n"
                           "\n"
                           "# another comment\n"
                           "\"Raw\"=hex:0,ff,7F\n"
                           "\"Plain\"=hex(1):41,42\n";
    SettingsFileStore store(path);
    uint32_t type = 0;
    // %25 becomes '%', %82 and %A0 become single bytes, and sz adds the terminator: 5 + 2 + 1 = 8
    // bytes.
    EXPECT_EQ(Get(store, "Software\\Ovra\\Game", ""), std::string("100% \x82\xA0\0", 8));
    EXPECT_EQ(Get(store, "Software\\Ovra\\Game", "count", &type), std::string("\x2a\0\0\0", 4));
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(Get(store, "Software\\Ovra\\Game", "Raw", &type), std::string("\x00\xff\x7f", 3));
    EXPECT_EQ(type, REG_BINARY);
    // hex(1) gives the type number, 1 for REG_SZ, and the bytes as they are, so unlike sz no
    // terminator is added and two bytes return.
    EXPECT_EQ(Get(store, "Software\\Ovra\\Game", "Plain", &type), "AB");
    EXPECT_EQ(type, REG_SZ);
}

// Every tree a file reads as writes back as a file that reads the same: a key name
// holding '\' (as "%5C") would be written as two keys, so such a file is refused.
TEST(SettingsFileFormat, WhatIsReadWritesBackReadably) {
    struct Row {
        const char* text;
        bool reads;
    };
    for (const Row& row : std::initializer_list<Row>{
             {"[Software\\Ovra\\G]\n\"a%5Cb\"=sz:\"x\"\n", true},  // a value name may hold it
             {"[Software\\Ovra\\G\\%5Cx]\n", false},
             {"[Software\\Ovra\\a%5Cb]\n@=sz:\"\"\n", false}}) {
        SettingsKey root, again;
        std::string error;
        EXPECT_EQ(ParseSettingsFile(row.text, root, error), row.reads) << row.text << " " << error;
        if (row.reads) {
            EXPECT_TRUE(ParseSettingsFile(FormatSettingsFile(root), again, error))
                << row.text << " " << error;
        }
    }
}

TEST_F(SettingsFileStoreTest, ADamagedFileIsMovedAsideAndTheStoreStartsEmpty) {
    struct Row {
        const char* what;
        const char* text;
    };
    // Each text breaks one rule of the format: G is no hex digit, for instance, and 123 has too
    // many digits for one byte.
    const Row rows[] = {
        {"value before any key", "\"a\"=dword:1\n"},
        {"bad escape", "[K]\n\"a%G1\"=dword:1\n"},
        {"unknown type", "[K]\n\"a\"=text:1\n"},
        {"unterminated key", "[K\n"},
        {"empty key name", "[A\\\\B]\n"},
        {"bad hex", "[K]\n\"a\"=hex:123\n"},
        {"stray text", "[K]\nhello\n"},
    };
    for (const Row& r : rows) {
        // The folder is emptied so that files moved aside by an earlier row do not upset the count
        // of two.
        fs::remove_all(fs::path(path).parent_path());
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << r.text;
        testing::internal::CaptureStderr();
        SettingsFileStore store(path);
        std::string message = testing::internal::GetCapturedStderr();
        EXPECT_NE(message.find(path), std::string::npos) << r.what << ": " << message;
        EXPECT_FALSE(fs::exists(path)) << r.what;
        std::vector<std::string> files = FilesInFolder();
        ASSERT_EQ(files.size(), 2u) << r.what;  // the moved file and the lock file
        std::string aside;
        for (const std::string& f : files)
            if (f.starts_with("game.settings.corrupt-")) aside = f;
        ASSERT_FALSE(aside.empty()) << r.what;
        EXPECT_EQ(ReadAll(fs::path(path).parent_path() / aside), r.text) << r.what;
        // Nothing is kept from the readable part: "[K]" followed by stray text does not leave a
        // key K behind.
        EXPECT_FALSE(store.KeyExists("K")) << r.what;
        EXPECT_EQ(Set(store, "K", "a", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS) << r.what;
        EXPECT_EQ(Get(SettingsFileStore(path), "K", "a"), std::string("\1\0\0\0", 4)) << r.what;
    }
}

TEST_F(SettingsFileStoreTest, AFailedRewriteKeepsTheOldFileAndTheOldValues) {
    {
        SettingsFileStore store(path);
        ASSERT_EQ(Set(store, "K", "keep", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    }
    std::string before = ReadAll(path);
    bool fail = true;
    // Half the file reaches the disk, then the disk is full.
    SettingsFileStore store(path, [&fail](int fd, std::string_view contents) {
        // The callback gets the open descriptor and the whole file text, and answers whether all
        // of it was written. fail is captured by reference, so clearing it later repairs this same
        // store.
        if (!fail) return write(fd, contents.data(), contents.size()) == ssize_t(contents.size());
        if (write(fd, contents.data(), contents.size() / 2) < 0) return false;
        return false;
    });
    EXPECT_NE(Set(store, "K", "keep", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_NE(Set(store, "K", "new", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    // Each change is refused as a whole: disk and memory must still agree, with keep at 1, new
    // absent and K in place.
    EXPECT_NE(store.DeleteKey("K"), ERROR_SUCCESS);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(Get(store, "K", "keep"), std::string("\1\0\0\0", 4));
    EXPECT_EQ(Get(store, "K", "new"), "error 2");
    for (const std::string& f : FilesInFolder())
        EXPECT_TRUE(f == "game.settings" || f == "game.settings.lock") << f;
    fail = false;
    EXPECT_EQ(Set(store, "K", "new", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(Get(SettingsFileStore(path), "K", "new"), std::string("\3\0\0\0", 4));
}

TEST_F(SettingsFileStoreTest, TwoEnginesOnOneFileKeepEachOthersValues) {
    SettingsFileStore first(path);
    SettingsFileStore second(path);  // loaded before the first one wrote anything
    ASSERT_EQ(Set(first, "Software\\Ovra\\Game", "a", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // second loaded an empty state, so it must take in a from the file before it writes b;
    // otherwise this rewrite would drop a.
    ASSERT_EQ(Set(second, "Software\\Ovra\\Game", "b", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(Set(first, "Software\\Ovra\\Game", "c", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(second.CreateKey("Software\\Ovra\\Other"), ERROR_SUCCESS);
    for (SettingsStore* s :
         {static_cast<SettingsStore*>(&first), static_cast<SettingsStore*>(&second)}) {
        EXPECT_EQ(Get(*s, "Software\\Ovra\\Game", "a"), std::string("\1\0\0\0", 4));
        EXPECT_EQ(Get(*s, "Software\\Ovra\\Game", "b"), std::string("\2\0\0\0", 4));
        EXPECT_EQ(Get(*s, "Software\\Ovra\\Game", "c"), std::string("\3\0\0\0", 4));
        // first made its last write before Other was created, so finding Other through it shows
        // that reads pick up changes from the file too.
        EXPECT_EQ(Subkeys(*s, "Software\\Ovra"), (std::vector<std::string>{"Game", "Other"}));
    }
}

TEST(SettingsFilePaths, FollowTheConfigFolderAndTheGameName) {
    EXPECT_EQ(SettingsFilePath("/cfg/vomarin/", "mygame"), "/cfg/vomarin/mygame.reg");
    EXPECT_EQ(SettingsFilePath("/cfg/vomarin", "mygame"), "/cfg/vomarin/mygame.reg");

    const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before any setenv call, which may invalidate the pointers getenv returned. Afterwards
    // the pointers are compared with null and no longer read.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    setenv("XDG_CONFIG_HOME", "/xdg", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(DefaultSettingsFolder(), "/xdg/vomarin/");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(DefaultSettingsFolder(), "/home/player/.config/vomarin/");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as XDG says
    EXPECT_EQ(DefaultSettingsFolder(), "/home/player/.config/vomarin/");
    // The environment belongs to the whole process, so it is put back for later tests; a variable
    // that was unset is removed and not left empty.
    if (oldXdg)
        setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

}  // namespace
