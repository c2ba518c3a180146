// The web player's manifest: which files of a game folder it lists, how, and
// which folders and names it refuses.
#include "tools/lib/web_manifest.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A fresh game folder for each test, filled by Put.
class WebManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vomarin-web-manifest-" + std::to_string(::getpid()));
        // A process number can come round again, so a folder left by an earlier run is cleared
        // first.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Creates the folders on the way to the file, so a name such as "b/c/d.bin" is enough to make
    // both.
    void Put(const std::string& name, const std::string& text = "x") {
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream(dir_ / name) << text;
    }

    fs::path dir_;
};

TEST_F(WebManifestTest, ListsTheGamesFilesSortedAndLeavesOutHiddenOnes) {
    for (const char* f :
         {"game.ini", "scripts.arc", "cd/track02.ogg", "b/a.bin", "Z.arc", "manifest.json",
          ".hidden", ".vomarin-12-0.tmp", ".git/config", "cd/manifest.json", "名前.arc"})
        Put(f);
    // Link targets are relative to the folder holding the link. linked.arc leads to a real file
    // and is listed like one; dangling.arc leads nowhere and is left out without an error.
    fs::create_symlink("scripts.arc", dir_ / "linked.arc");
    fs::create_symlink("nowhere", dir_ / "dangling.arc");
    // A folder without files leaves no trace in this list of files.
    fs::create_directory(dir_ / "empty");
    std::string error;
    std::optional<std::vector<std::string>> files = ManifestFiles(dir_.string(), error);
    ASSERT_TRUE(files) << error;
    // Byte order, as `sort` in the C locale gives it; the manifest itself only at the top.
    const std::vector<std::string> expected = {"Z.arc",          "b/a.bin",  "cd/manifest.json",
                                               "cd/track02.ogg", "game.ini", "linked.arc",
                                               "scripts.arc",    "名前.arc"};
    EXPECT_EQ(*files, expected);
}

TEST_F(WebManifestTest, ListsEveryFolderEmptyOnesTooButNotHiddenOnesOrLinks) {
    for (const char* f : {"game.ini", "cd/track02.ogg", "b/c/d.bin", ".git/config", "名前/x.arc"})
        Put(f);
    fs::create_directories(dir_ / "save");
    fs::create_directories(dir_ / "b/empty");
    fs::create_directories(dir_ / ".cache/inner");
    // A link to a folder is neither listed nor entered: otherwise linked-folder would be among the
    // folders and track02.ogg would appear twice. Links to files are treated differently, as the
    // test above shows.
    fs::create_directory_symlink("cd", dir_ / "linked-folder");
    std::string error;
    std::optional<ManifestEntries> listing = ManifestListing(dir_.string(), error);
    ASSERT_TRUE(listing) << error;
    // Parents come as entries of their own, "b" beside "b/c". A hidden folder takes everything
    // below it along, so .cache/inner is missing too.
    const std::vector<std::string> folders = {"b", "b/c", "b/empty", "cd", "save", "名前"};
    EXPECT_EQ(listing->folders, folders);
    const std::vector<std::string> files = {"b/c/d.bin", "cd/track02.ogg", "game.ini",
                                            "名前/x.arc"};
    EXPECT_EQ(listing->files, files);
}

TEST_F(WebManifestTest, TheJsonIsWhatThePageReads) {
    // Quotes and backslashes are escaped, as JSON strings demand.
    const std::string json = ManifestJson({"a \"b\".arc", "c\\d.ini"});
    EXPECT_EQ(json, "{\"files\": [\n  \"a \\\"b\\\".arc\",\n  \"c\\\\d.ini\"\n]}\n");
    EXPECT_EQ(ManifestJson({}), "{\"files\": []}\n");
    // The "folders" key appears only when there are folders, as the line above shows. The names
    // stay in the order given, so any sorting has to happen before this call.
    EXPECT_EQ(
        ManifestJson({"g.ini"}, {"save", "a \"b\""}),
        "{\"files\": [\n  \"g.ini\"\n],\n\"folders\": [\n  \"save\",\n  \"a \\\"b\\\"\"\n]}\n");
}

TEST_F(WebManifestTest, NamesThePageCannotAskForAreRefused) {
    struct Case {
        const char* name;
        std::string file;
    };
    // 0x96 cannot begin a UTF-8 character. 0xE5 opens one of three bytes, but a dot stands where
    // the third should be. The tab is valid UTF-8 and is still refused, with the same message.
    const Case cases[] = {
        {"Shift-JIS bytes", std::string("\x96\xBC\x91\x4F.arc")},
        {"a control character", std::string("tab\there.arc")},
        {"a cut UTF-8 sequence", std::string("\xE5\x90.arc")},
    };
    for (const Case& c : cases) {
        // Without a clean folder the bad name of the previous case would cause the refusal again
        // and hide a name that is wrongly accepted.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Put("game.ini");
        Put(c.file);
        std::string error;
        EXPECT_FALSE(ManifestFiles(dir_.string(), error)) << c.name;
        EXPECT_NE(error.find("is not UTF-8 text"), std::string::npos) << c.name << ": " << error;
    }
}

TEST_F(WebManifestTest, OnlyAGameFolderGetsAManifest) {
    std::ostringstream err;
    EXPECT_EQ(WriteWebManifest(dir_.string(), "", err), 1);  // no .ini
    EXPECT_NE(err.str().find("holds no .ini"), std::string::npos) << err.str();
    // A refused folder is left without a manifest, not with an empty one.
    EXPECT_FALSE(fs::exists(dir_ / "manifest.json"));
    Put("game.ini");
    Put("data.arc");
    err.str("");
    // The path of the .ini file stands for its folder; data.arc beside it is listed as well.
    ASSERT_EQ(WriteWebManifest((dir_ / "game.ini").string(), "", err), 0) << err.str();
    std::ifstream in(dir_ / "manifest.json");
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"files\": [\n  \"data.arc\",\n  \"game.ini\"\n]}\n");
    // A game that saves into its empty save/ folder: the page makes the folder.
    fs::create_directory(dir_ / "save");
    err.str("");
    // The folder now holds the manifest of the first run. It is replaced and does not list itself.
    ASSERT_EQ(WriteWebManifest(dir_.string(), "", err), 0) << err.str();
    std::ifstream again(dir_ / "manifest.json");
    // Drops the first manifest's text; otherwise the second would be appended to it.
    text.str("");
    text << again.rdbuf();
    EXPECT_EQ(
        text.str(),
        "{\"files\": [\n  \"data.arc\",\n  \"game.ini\"\n],\n\"folders\": [\n  \"save\"\n]}\n");
}

}  // namespace
