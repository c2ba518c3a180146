/*
 * Checks the preferences file in two layers: first parsing and formatting of text in memory, then
 * loading, typed reads, setters and saving on a real file in a temporary folder. Tests that save
 * load the file again or read it directly, so what they compare has been through the disk. The
 * command line is tested on top of that: ParseOptions runs first, and ApplyPreferences then fills
 * what the arguments left open. Refusals matter as much as values here: a file that could not be
 * read or parsed must be left as it was by a later Save.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/options.h"
#include "app/player/preferences.h"
#include "app/player/preferences_file.h"

namespace {

namespace fs = std::filesystem;

TEST(PreferencesFile, ParsesSectionsKeysAndComments) {
    struct Row {
        const char* text;
        const char* section;
        const char* key;
        const char* value;  // null: absent
    };
    // Line ends may be CRLF, and blanks around section names, keys and values are dropped. Only
    // the first equals sign splits a line, so "x = a = b" gives "a = b". A repeated key takes its
    // last value, here 4. "empty =" is a key that is present with an empty value, which differs
    // from an absent one.
    for (const Row& r : std::initializer_list<Row>{
             {"[defaults]\nscale-mode = fit\n", "defaults", "scale-mode", "fit"},
             {"[defaults]\r\nfilter=smooth\r\n", "defaults", "filter", "smooth"},
             {"# note\n; note\n[ defaults ]\n  scale = 3  \n", "defaults", "scale", "3"},
             {"[game /g/a.ini]\ntitle = Two words here\n", "game /g/a.ini", "title",
              "Two words here"},
             {"[defaults]\nscale = 2\nscale = 4\n", "defaults", "scale", "4"},
             {"[defaults]\nempty =\n", "defaults", "empty", ""},
             {"[defaults]\nx = a = b\n", "defaults", "x", "a = b"},
             {"[defaults]\n", "defaults", "scale", nullptr},
             {"[game /g/a.ini]\nscale = 2\n", "defaults", "scale", nullptr},
         }) {
        PreferencesDocument doc;
        std::string error;
        ASSERT_TRUE(ParsePreferences(r.text, doc, error)) << r.text << ": " << error;
        const PreferenceSection* s = doc.Find(r.section);
        // The last row has no [defaults] at all, so the section is checked before the key; a
        // missing section and a missing key both end as null.
        const std::string* v = s ? s->Find(r.key) : nullptr;
        if (r.value) {
            ASSERT_NE(v, nullptr) << r.text;
            EXPECT_EQ(*v, r.value) << r.text;
        } else {
            EXPECT_EQ(v, nullptr) << r.text;
        }
    }
}

TEST(PreferencesFile, RefusesWhatIsNotSuchAFile) {
    struct Row {
        // A std::string and not a char pointer, because one row holds a NUL byte: its explicit
        // length of 19 keeps the text after the NUL, where a pointer would end the text early.
        std::string text;
        const char* errorStart;
    };
    // Lines are counted from 1. A repeated section is an error, although a repeated key inside one
    // section is not. Keys may be neither empty nor contain capitals.
    for (const Row& r : std::initializer_list<Row>{
             {"scale = 2\n", "line 1: a value before"},
             {"[defaults]\nno equals sign\n", "line 2: not a key"},
             {"[defaults]\nUpper = 1\n", "line 2: not a key"},
             {"[defaults]\n = 1\n", "line 2: not a key"},
             {"[defaults\n", "line 1: not a [section]"},
             {"[]\n", "line 1: not a [section]"},
             {"[a]]\n", "line 1: not a [section]"},
             {"[defaults]\n[defaults]\n", "line 2: a second [defaults]"},
             {std::string("[defaults]\nk = a\0b\n", 19), "line 2: a NUL byte"},
             {"[defaults]\nk = " + std::string(5000, 'v') + "\n", "line 2: the value is too long"},
         }) {
        PreferencesDocument doc;
        std::string error;
        EXPECT_FALSE(ParsePreferences(r.text, doc, error)) << r.text;
        // rfind from position 0 matches only at the start, so the wording after the expected
        // beginning is free to change.
        EXPECT_EQ(error.rfind(r.errorStart, 0), 0u) << r.text << " -> " << error;
    }
}

TEST(PreferencesFile, WrittenFileReadsBackTheSameValues) {
    PreferencesDocument doc;
    // Section creates a section on first use and returns the same one afterwards, so the calls
    // below under two names must leave exactly two sections.
    doc.Section("defaults").Set("scale-mode", "integer");
    doc.Section("game /a b/c.ini").Set("title", "A [bracketed] title = yes");
    doc.Section("game /a b/c.ini").Set("window-size", "1280x960");
    doc.Section("defaults").Set("bad key", "x");        // refused
    doc.Section("defaults").Set("filter", " padded ");  // refused: would not read back
    // Written out, this would put "lines" on a line of its own, which has no equals sign and would
    // make the parser refuse the whole file.
    doc.Section("defaults").Set("filter", "two\nlines");
    std::string text = FormatPreferences(doc);
    PreferencesDocument again;
    std::string error;
    ASSERT_TRUE(ParsePreferences(text, again, error)) << error << "\n" << text;
    ASSERT_EQ(again.sections.size(), 2u);
    EXPECT_EQ(*again.Find("defaults")->Find("scale-mode"), "integer");
    EXPECT_EQ(again.Find("defaults")->Find("filter"), nullptr);
    EXPECT_EQ(*again.Find("game /a b/c.ini")->Find("title"), "A [bracketed] title = yes");
    EXPECT_EQ(*again.Find("game /a b/c.ini")->Find("window-size"), "1280x960");
    // Formatting what was parsed gives the same text again, so repeated load and save cycles do
    // not make the file drift.
    EXPECT_EQ(FormatPreferences(again), text);
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs running side by side, and the tests
        // within one, out of each other's folders.
        dir_ = (fs::temp_directory_path() /
                ("vomarin-prefs-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                   .string();
        fs::create_directories(dir_);
        // Only the path is set; no file exists until a test writes one, which is how the round
        // trip test starts from a missing file.
        path_ = PreferencesPath(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string Read() {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string dir_, path_;
};

TEST_F(PreferencesTest, PathIsBesideTheSettingsStore) {
    EXPECT_EQ(PreferencesPath("/cfg"), "/cfg/preferences.ini");
    // A trailing slash must not give a doubled one.
    EXPECT_EQ(PreferencesPath("/cfg/"), "/cfg/preferences.ini");
    // The path is normalised before it becomes a name: "." is dropped and "x/.." cancels out, so
    // different spellings of one path share a section.
    EXPECT_EQ(GameSectionName("/g/./x/../a.ini"), "game /g/a.ini");
}

TEST_F(PreferencesTest, GameSectionOverridesDefaults) {
    Write(
        "[defaults]\nscale-mode = integer\nfilter = smooth\nscale = 3\n"
        "[game /g/a.ini]\nscale-mode = stretch\nscale = 99\nfullscreen = maybe\n"
        "[game /g/b.ini]\nfilter = nearest\n");
    std::string warning;
    Preferences p = Preferences::Load(path_, "/g/a.ini", warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(p.GetChoice("scale-mode", {"fit", "integer", "stretch"}), "stretch");
    EXPECT_EQ(p.GetChoice("filter", {"nearest", "smooth"}), "smooth");  // from defaults
    // The game's 99 hides the default of 3 even though it is refused: the section is chosen first
    // and the range checked afterwards, so a bad value does not fall back to [defaults].
    EXPECT_EQ(p.GetInt("scale", 1, 16), std::nullopt);                  // 99 is out of range
    EXPECT_EQ(p.GetBool("fullscreen"), std::nullopt);                   // not yes or no
    EXPECT_EQ(p.Get("window-size"), std::nullopt);
}

TEST_F(PreferencesTest, TypedReads) {
    struct Row {
        const char* value;
        std::optional<long> asInt;
        std::optional<bool> asBool;
        std::optional<std::pair<long, long>> asSize;
    };
    // "1" and "0" read both as numbers and as yes or no; the words read only as the latter. A pair
    // needs a number on each side of the separator, so "12x" is nothing, while a sign is accepted,
    // as in "-5x7".
    for (const Row& r : std::initializer_list<Row>{
             {"3", 3, std::nullopt, std::nullopt},
             {"+7", 7, std::nullopt, std::nullopt},
             {"1", 1, true, std::nullopt},
             {"0", 0, false, std::nullopt},
             {"yes", std::nullopt, true, std::nullopt},
             {"off", std::nullopt, false, std::nullopt},
             {"1280x960", std::nullopt, std::nullopt, std::pair<long, long>{1280, 960}},
             {"-5x7", std::nullopt, std::nullopt, std::pair<long, long>{-5, 7}},
             {"12x", std::nullopt, std::nullopt, std::nullopt},
             {"3.5", std::nullopt, std::nullopt, std::nullopt},
         }) {
        Write(std::string("[defaults]\nk = ") + r.value + "\n");
        std::string warning;
        Preferences p = Preferences::Load(path_, "/g/a.ini", warning);
        EXPECT_EQ(p.GetInt("k", -100, 100), r.asInt) << r.value;
        EXPECT_EQ(p.GetBool("k"), r.asBool) << r.value;
        EXPECT_EQ(p.GetPair("k", 'x'), r.asSize) << r.value;
    }
}

TEST_F(PreferencesTest, RoundTripThroughTheFile) {
    std::string warning;
    {
        // The block ends this object's life before the file is loaded again, so the later reads
        // can only come from what Save wrote.
        Preferences p = Preferences::Load(path_, dir_ + "/game.ini", warning);
        EXPECT_EQ(warning, "");  // a missing file is an empty one
        p.SetPair("window-size", 1280, 'x', 960);
        p.SetBool("fullscreen", true);
        p.SetTitle("The Game");
        ASSERT_TRUE(p.Save());
    }
    // No temporary file may be left beside the preferences after a successful save.
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    Preferences again = Preferences::Load(path_, dir_ + "/game.ini", warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(again.GetPair("window-size", 'x'), (std::pair<long, long>{1280, 960}));
    EXPECT_EQ(again.GetBool("fullscreen"), true);
    EXPECT_EQ(again.Get("title"), "The Game");
    // Another game sees none of it.
    Preferences other = Preferences::Load(path_, dir_ + "/other.ini", warning);
    // The setters write to the game's own section. Had they written to [defaults], this game would
    // find the size too.
    EXPECT_EQ(other.Get("window-size"), std::nullopt);
}

TEST_F(PreferencesTest, AFileThatDoesNotParseIsNeverOverwritten) {
    const std::string broken = "[defaults]\nthis line is not a value\n";
    Write(broken);
    std::string warning;
    Preferences p = Preferences::Load(path_, "/g/a.ini", warning);
    EXPECT_NE(warning.find("line 2"), std::string::npos) << warning;
    // The change is taken in memory without complaint; it is Save that refuses, since writing the
    // parsed state would lose the player's text.
    p.SetBool("fullscreen", true);
    EXPECT_FALSE(p.Save());
    EXPECT_EQ(Read(), broken);
}

TEST_F(PreferencesTest, CommandLineWinsOverPreferences) {
    Write("[defaults]\nfullscreen = yes\nscale = 3\nscale-mode = stretch\nfilter = smooth\n");
    std::string warning;
    Preferences p = Preferences::Load(path_, "/g/a.ini", warning);
    struct Row {
        std::vector<const char*> args;
        bool fullScreen;
        int scale;
        const char* mode;
        const char* filter;
    };
    // "--window" is the telling row: full screen set to false by an argument must be told apart
    // from full screen not mentioned, or the file's yes would turn it back on.
    for (const Row& r : std::initializer_list<Row>{
             {{"vomarin"}, true, 3, "stretch", "smooth"},
             {{"vomarin", "--window"}, false, 3, "stretch", "smooth"},
             {{"vomarin", "--scale", "2", "--scale-mode", "fit"}, true, 2, "fit", "smooth"},
             {{"vomarin", "--filter", "nearest", "--fullscreen"}, true, 3, "stretch", "nearest"},
         }) {
        std::string error;
        std::optional<Options> o =
            ParseOptions(int(r.args.size()), const_cast<char**>(r.args.data()), error);
        ASSERT_TRUE(o) << error;
        o->ApplyPreferences(p);
        EXPECT_EQ(o->fullScreen, r.fullScreen) << r.args.size();
        EXPECT_EQ(o->scale, r.scale) << r.args.size();
        EXPECT_EQ(o->scaleMode, r.mode) << r.args.size();
        EXPECT_EQ(o->filter, r.filter) << r.args.size();
    }
}

TEST(WindowOptions, BadValuesAreRefused) {
    // 0 and 17 lie one step outside the range 1 to 16 that the tests above read the scale with.
    // The last row ends before the option's value.
    for (std::vector<const char*> args : std::initializer_list<std::vector<const char*>>{
             {"vomarin", "--scale", "0"},
             {"vomarin", "--scale", "17"},
             {"vomarin", "--scale", "two"},
             {"vomarin", "--scale-mode", "zoom"},
             {"vomarin", "--filter", "linear"},
             {"vomarin", "--filter"},
         }) {
        std::string error;
        EXPECT_FALSE(ParseOptions(int(args.size()), const_cast<char**>(args.data()), error))
            << args[1];
        EXPECT_NE(error, "") << args[1];
    }
}

}  // namespace

namespace {

// The player's file rule (platform/shared/player_files.h) for preferences.ini:
// a FIFO is never waited on, a link of another user is not read, and a file
// the user links elsewhere is written there keeping its mode.
TEST_F(PreferencesTest, FollowsThePlayerFileRule) {
    {
        // Opening a FIFO for reading normally blocks until a writer appears, so a Load that simply
        // opened the path would hang here instead of failing.
        ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
        std::string warning;
        Preferences p = Preferences::Load(path_, "/g/a.ini", warning);
        EXPECT_NE(warning.find("not a regular file"), std::string::npos) << warning;
        p.SetBool("fullscreen", true);
        EXPECT_FALSE(p.Save());  // a file that was not read is never written over
        struct stat st;
        // lstat describes the entry itself. It must still be the FIFO, which shows that the
        // refused Save did not put a regular file in its place.
        ASSERT_EQ(lstat(path_.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        // The link below takes the same path, and creating it fails while something is there.
        fs::remove(path_);
    }
    const std::string target = dir_ + "/kept-elsewhere.ini";
    std::ofstream(target) << "[defaults]\nscale = 2\n";
    // Set explicitly, because the mode of a newly created file depends on the umask and the check
    // at the end needs a known one.
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    fs::create_symlink(target, path_);
    // Giving a link to another user generally takes root, so this part is skipped for other users.
    // lchown changes the owner of the link and leaves its target alone.
    if (geteuid() == 0) {
        ASSERT_EQ(lchown(path_.c_str(), 65534, 65534), 0);
        std::string warning;
        Preferences p = Preferences::Load(path_, "/g/a.ini", warning);
        EXPECT_NE(warning.find("symbolic link of another user"), std::string::npos) << warning;
        EXPECT_EQ(p.GetInt("scale", 1, 16), std::nullopt);
        // The link goes back to the running user, since the rest of the test needs it to be
        // followed.
        ASSERT_EQ(lchown(path_.c_str(), 0, 0), 0);
    }
    std::string warning;
    Preferences p = Preferences::Load(path_, "/g/a.ini", warning);
    EXPECT_EQ(warning, "");
    EXPECT_EQ(p.GetInt("scale", 1, 16), 2);
    p.SetBool("fullscreen", true);
    ASSERT_TRUE(p.Save());
    // Renaming a new file over path_ would have replaced the link, so the save has to reach the
    // target and leave the link standing.
    EXPECT_TRUE(fs::is_symlink(path_));
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("fullscreen = yes"), std::string::npos) << text;
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds, leaving the permissions to
    // compare with 0640.
    EXPECT_EQ(st.st_mode & 07777, mode_t(0640));
}

}  // namespace
