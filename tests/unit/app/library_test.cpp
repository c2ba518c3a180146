// The game library without a window: which folders are games (and why the
// others are not), the folder browser's moves, the games' pictures, and the
// list driven by keys, clicks, the wheel and a gamepad on temp folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/folder_browser.h"
#include "app/game_check.h"
#include "app/game_check_texts.h"
#include "app/library_games.h"
#include "app/library_screen.h"
#include "platform/codec/png_writer.h"
#include "platform/gamepad.h"
#include "platform/shared/fonts_freetype.h"
#include "platform/shared/posix_host.h"
#include "tests/support/game_files.h"

namespace fs = std::filesystem;

namespace {

fs::path FreshDir() {
    return FreshTestDir("library_" + CurrentTestName());
}

// A game folder: `ini` names `archive`, which holds `entry0`.
void MakeGame(const fs::path& dir, const std::string& ini = "game.ini",
              const std::string& archive = "scripts.arc", const std::string& entry0 = "code") {
    // The .ini's first line is the archive's name. Games meant to be told apart need different
    // `entry0` texts, because the identity is made from that entry.
    WriteTestFile(dir / ini, archive + "\r\n");
    WriteTestFile(dir / archive, OneEntryArchive(entry0));
}

WindowMessage Key(uint32_t vk) {
    return {win32::WM_KEYDOWN, vk, 0};
}
WindowMessage Click(int x, int y, uint32_t message = win32::WM_LBUTTONDOWN) {
    // The position travels in one number, y in the high 16 bits and x in the low 16, so (300, 160)
    // becomes 160 * 65536 + 300.
    return {message, 0, int32_t(uint32_t(y) << 16 | uint32_t(x))};
}
WindowMessage Wheel(int notches) {
    // One notch is 120, kept as a signed 16-bit value in the high word. Wheel(-1) gives -120,
    // which is 0xFF88, so wParam is 0xFF880000; the unsigned casts keep the sign bits from
    // spreading and the shift well defined.
    return {win32::WM_MOUSEWHEEL, uint32_t(uint16_t(int16_t(notches * 120))) << 16, 0};
}
WindowMessage Pad(PadButton b) {
    return {kPadButtonDownMessage, uint32_t(b), 1};
}

TEST(GameCheck, TellsAGameFromAFolderThatIsNone) {
    const fs::path root = FreshDir();
    MakeGame(root / "good");
    MakeGame(root / "caseless", "GAME.INI", "Scripts.ARC");
    // Overwrites the .ini that MakeGame just wrote, which named the archive exactly as it is on
    // disk.
    WriteTestFile(root / "caseless" / "GAME.INI", "scripts.arc\n");  // named in another case
    fs::create_directories(root / "empty");
    MakeGame(root / "two");
    WriteTestFile(root / "two" / "other.ini", "scripts.arc\n");
    // The first line alone names the archive: an empty one is a problem of its own, even with a
    // good name on the second.
    WriteTestFile(root / "blank" / "game.ini", "\r\nscripts.arc\r\n");
    WriteTestFile(root / "missing" / "game.ini", "scripts.arc\r\n");
    WriteTestFile(root / "damaged" / "game.ini", "scripts.arc\r\n");
    WriteTestFile(root / "damaged" / "scripts.arc", "\x08\x00\x00\x00\xff\xff\xff\x7f");
    struct Row {
        std::string path;
        GameProblem problem;
        // The name as the .ini spells it, not as the disk does: "caseless" expects "scripts.arc"
        // though its file is Scripts.ARC. It is empty when the check stops before an archive is
        // named.
        std::string archive;
    } rows[] = {
        {"good", GameProblem::None, "scripts.arc"},
        {"good/game.ini", GameProblem::None, "scripts.arc"},
        {"caseless", GameProblem::None, "scripts.arc"},
        {"nowhere", GameProblem::NotThere, ""},
        {"empty", GameProblem::NoIni, ""},
        {"two", GameProblem::SeveralInis, ""},
        {"blank", GameProblem::NoArchiveNamed, ""},
        {"missing", GameProblem::ArchiveMissing, "scripts.arc"},
        {"damaged", GameProblem::ArchiveUnreadable, "scripts.arc"},
    };
    PosixHost host;
    for (const Row& r : rows) {
        // The path may be the game's folder or the .ini itself; "good" and "good/game.ini" must
        // give the same answer.
        GameCheck c = CheckGame((root / r.path).string(), host);
        EXPECT_EQ(int(c.problem), int(r.problem)) << r.path;
        EXPECT_EQ(c.archiveName, r.archive) << r.path;
        // An identity is present exactly when there is no problem, so callers can rely on either
        // one.
        EXPECT_EQ(c.identity.id.empty(), r.problem != GameProblem::None) << r.path;
        if (r.problem == GameProblem::SeveralInis) {
            // With several candidates the check chooses none and hands back all the names in
            // sorted order.
            EXPECT_EQ(c.inis, (std::vector<std::string>{"game.ini", "other.ini"}));
        }
    }
}

TEST(GameCheck, SaysWhyInEveryLanguageAsAStartUpFailure) {
    const fs::path root = FreshDir();
    WriteTestFile(root / "missing" / "game.ini", "lost.arc\r\n");
    PosixHost host;
    GameCheck c = CheckGame((root / "missing").string(), host);
    ASSERT_EQ(int(c.problem), int(GameProblem::ArchiveMissing));
    std::optional<StartupFailure> f = StartupFailureOf(c, (root / "missing").string());
    ASSERT_TRUE(f);
    EXPECT_EQ(int(f->kind), int(StartupFailureKind::ArchiveMissing));
    EXPECT_EQ(f->archive, "lost.arc");
    // The path is that of the .ini naming the lost archive, the file a player can open and
    // correct, while the archive is given by name.
    EXPECT_EQ(f->path, (root / "missing" / "game.ini").string());
    std::vector<std::string> lines;
    for (UiLanguage l : {UiLanguage::English, UiLanguage::Japanese, UiLanguage::Chinese}) {
        const std::string line = GameProblemLine(l, c, (root / "missing").string());
        EXPECT_NE(line.find("lost.arc"), std::string::npos) << line;
        const std::string box =
            StartFailureBoxText(l, c, (root / "missing/game.ini").string(), "Title");
        // `rfind` from position 0 can match only at the start, so this asks whether the box begins
        // with the heading for "Title".
        EXPECT_EQ(box.rfind(UiFormat(l, UiText::LibraryStartFailed, {"Title"}), 0), 0u) << box;
        // The advice must be the same text that the start-up failure gives in this language, so
        // the two cannot drift apart.
        EXPECT_NE(box.find(DescribeStartupFailure(l, *f).whatToDo), std::string::npos) << box;
        lines.push_back(line);
    }
    // The three languages say it in their own words.
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_NE(lines[1], lines[2]);
    // Files that look right: the box says to start it from a terminal.
    MakeGame(root / "good");
    GameCheck good = CheckGame((root / "good").string(), host);
    // A good folder yields no failure to describe, which is why the box falls back to its general
    // advice in the next check.
    EXPECT_FALSE(StartupFailureOf(good, ""));
    EXPECT_NE(StartFailureBoxText(UiLanguage::English, good, "", "T")
                  .find(UiFormat(UiLanguage::English, UiText::LibraryStartUnknownFix)),
              std::string::npos);
}

TEST(FolderBrowser, EntersGoesUpAndSkipsHiddenFolders) {
    const fs::path root = FreshDir();
    // Made out of order, so the sorted list below is the browser's own doing. "c" gets a folder
    // inside to have something to enter.
    for (const char* d : {"b", "a", ".hidden", "c/inner"}) fs::create_directories(root / d);
    WriteTestFile(root / "file.txt", "x");
    FolderBrowser b(root.string());
    EXPECT_EQ(b.Folder(), root.string());
    std::vector<std::string> names;
    for (const auto& e : b.Entries()) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"..", "a", "b", "c"}));
    EXPECT_TRUE(b.Entries()[0].up);
    EXPECT_EQ(b.Selected(), 0);
    EXPECT_FALSE(b.Move(-1)) << "at the top already";
    // From ".." at 0, three steps reach "c" at 3. Move answers false when the selection cannot
    // change, and it does not wrap round at either end.
    EXPECT_TRUE(b.Move(3));
    EXPECT_FALSE(b.Move(1)) << "at the end already";
    ASSERT_TRUE(b.EnterSelected());
    EXPECT_EQ(b.Folder(), (root / "c").string());
    ASSERT_EQ(b.Entries().size(), 2u);
    EXPECT_EQ(b.Entries()[1].name, "inner");
    // Up: the folder left is selected.
    ASSERT_TRUE(b.Up());
    EXPECT_EQ(b.Folder(), root.string());
    EXPECT_EQ(b.Entries()[size_t(b.Selected())].name, "c");
    // ".." goes up too; the top has no "..".
    b.Open("/");
    EXPECT_FALSE(b.Up());
    // What the root folder holds depends on the machine and may be nothing, so emptiness is tested
    // before the first entry is looked at.
    EXPECT_TRUE(b.Entries().empty() || !b.Entries()[0].up);
    // A folder that cannot be listed says why and lists nothing but "..".
    b.Open((root / "nowhere").string());
    EXPECT_FALSE(b.Error().empty());
    // Even after a failure ".." remains, so the player has a way out of the folder.
    ASSERT_EQ(b.Entries().size(), 1u);
    EXPECT_TRUE(b.Entries()[0].up);
}

// A picture `w` x `h` of one colour, as Print Screen writes it.
void WriteShot(const fs::path& p, int w, int h) {
    // Three bytes a pixel, all of the same value. The contents do not matter: the tests tell
    // pictures apart by their size.
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3, 200);
    ASSERT_TRUE(WritePng(p.string(), w, h, rgb.data()));
}

// Each file has a size of its own, so the width and height of the result show which one was
// chosen. The names alone decide which is newest: the files are not written in the order of their
// stamps.
TEST(LibraryGames, TheLastScreenshotOfTheGameIsItsPicture) {
    const fs::path shots = FreshDir();
    WriteShot(shots / "game-20260101-120000.png", 40, 30);
    WriteShot(shots / "game-20260102-080000.png", 60, 30);
    WriteShot(shots / "game-20260102-080000-2.png", 80, 40);  // the same second, later
    // The number after the stamp counts as a number: 10 is later than 2, although as text "-10"
    // sorts before "-2".
    WriteShot(shots / "game-20260102-080000-10.png", 100, 50);
    WriteShot(shots / "gamer-20270101-000000.png", 20, 20);  // another game's
    WriteShot(shots / "game-2027.png", 24, 24);              // no stamp
    WriteShot(shots / "game-20300101-000000.png.txt", 28, 28);
    // The prefix includes the dash. With "game" alone the "gamer-" file, whose stamp is later,
    // could win. The 100 x 50 picture comes back at its own size, not enlarged.
    std::shared_ptr<const PanelPicture> p = LastScreenshotPicture(shots.string() + "/", "game-");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, 100);
    EXPECT_EQ(p->height, 50);
    // A big one is shrunk to fit the row's picture, its aspect kept.
    WriteShot(shots / "game-20990101-000000.png", 640, 480);
    p = LastScreenshotPicture(shots.string() + "/", "game-");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, kLibraryPictureWidth);
    EXPECT_EQ(p->height, kLibraryPictureHeight);
    // The newest far larger than any game's picture: none is read.
    WriteShot(shots / "game-21000101-000000.png", 4100, 8);
    // Null, although the smaller pictures are still there: the search does not fall back to an
    // older one.
    EXPECT_FALSE(LastScreenshotPicture(shots.string() + "/", "game-"));
    EXPECT_FALSE(LastScreenshotPicture(shots.string() + "/", "none-"));
    EXPECT_FALSE(LastScreenshotPicture((shots / "nowhere").string() + "/", "game-"));
}

// Two games played (the newer first), a third folder to add and one that is no game.
struct LibraryFixture {
    // Must stay above `dataRoot`, whose initializer uses it: members are initialized in the order
    // of their declaration.
    fs::path root = FreshDir();
    PosixHost host;
    std::string dataRoot = (root / "data").string() + "/";
    LibraryFixture() {
        MakeGame(root / "games" / "old", "old.ini", "scripts.arc", "old");
        MakeGame(root / "games" / "new", "new.ini", "scripts.arc", "new");
        MakeGame(root / "games" / "third", "third.ini", "scripts.arc", "third");
        fs::create_directories(root / "games" / "nothing");
        // The games go in oldest first, so a list that only kept the order of adding would fail
        // the newest-first test.
        for (auto [name, when] : {std::pair{"old", 1000LL}, std::pair{"new", 2000LL}}) {
            std::string added, error;
            EXPECT_TRUE(
                AddToLibrary(dataRoot, (root / "games" / name).string(), host, added, error))
                << error;
            // `added` begins with the data folder's name, followed by a space and more text; the
            // part before the first space leads to the record.
            const fs::path folder = fs::path(dataRoot) / added.substr(0, added.find(' '));
            // Reads the record that adding wrote and changes only the title and the time, so the
            // identity and the .ini path stay as the library stored them.
            GameRecord r = ReadGameRecord(folder.string() + "/");
            r.title = std::string("Title of ") + name;
            r.lastPlayed = when;
            EXPECT_TRUE(WriteGameRecord(folder.string() + "/", r));
        }
    }
    // Each call builds a new screen over the same data root, which lets a test check what a
    // restart would show. The screen keeps a pointer to `host`, so the fixture must outlive it.
    LibraryScreen Screen() {
        LibraryScreen::Sources s;
        s.dataRoot = dataRoot;
        s.browseFrom = (root / "games").string();
        s.host = &host;
        return LibraryScreen(s, UiLanguage::English);
    }
};

TEST(LibraryScreen, KeysChooseAGameNewestFirst) {
    LibraryFixture f;
    LibraryScreen s = f.Screen();
    ASSERT_EQ(s.Games().size(), 2u);
    EXPECT_EQ(s.Games()[0].title, "Title of new");
    EXPECT_EQ(s.Games()[1].title, "Title of old");
    EXPECT_EQ(s.Selected(), 0);
    EXPECT_EQ(s.Take(Key(win32::VK_UP)).kind, LibraryScreen::Action::None) << "at the top";
    EXPECT_EQ(s.Take(Key(win32::VK_DOWN)).kind, LibraryScreen::Action::Redraw);
    LibraryScreen::Action a = s.Take(Key(win32::VK_RETURN));
    ASSERT_EQ(a.kind, LibraryScreen::Action::Play);
    EXPECT_EQ(a.iniPath, (f.root / "games" / "old" / "old.ini").string());
    EXPECT_EQ(a.title, "Title of old");
    // End: the row that adds a folder; Esc quits.
    s.Take(Key(win32::VK_END));
    // Two games take rows 0 and 1, and the row that adds a folder is 2. The selection can
    // therefore be one past the last game and must be checked before it indexes Games().
    EXPECT_EQ(s.Selected(), 2);
    EXPECT_EQ(s.Take(Key(win32::VK_ESCAPE)).kind, LibraryScreen::Action::Quit);
}

TEST(LibraryScreen, DeleteForgetsAGameAndKeepsItsData) {
    LibraryFixture f;
    LibraryScreen s = f.Screen();
    // Copied before the deletion, after which Games()[0] is the other game.
    const std::string folder = s.Games()[0].entry.folder;
    WriteTestFile(fs::path(folder) / "quick.snap", "kept");
    EXPECT_EQ(s.Take(Key(win32::VK_DELETE)).kind, LibraryScreen::Action::Redraw);
    ASSERT_EQ(s.Games().size(), 1u);
    EXPECT_EQ(s.Games()[0].title, "Title of old");
    EXPECT_NE(s.Message().find("Title of new"), std::string::npos) << s.Message();
    EXPECT_TRUE(fs::exists(fs::path(folder) / "quick.snap"));
    // The record is what makes a data folder an entry in the list. Only that file goes, so the
    // snapshot beside it survives.
    EXPECT_FALSE(fs::exists(fs::path(folder) / "game.txt"));
    // A new library reads the same.
    EXPECT_EQ(f.Screen().Games().size(), 1u);
    // A record that cannot be removed (a folder in its place, not empty) is
    // kept, and ForgetGame says why.
    LibraryEntry stuck;
    stuck.folder = (f.root / "stuck").string() + "/";
    // Writing a file below "game.txt" makes that name a folder with something in it, which a plain
    // remove refuses whoever runs the test.
    WriteTestFile(f.root / "stuck" / "game.txt" / "inside", "x");
    std::string error;
    EXPECT_FALSE(ForgetGame(stuck, error));
    EXPECT_NE(error.find("game.txt"), std::string::npos) << error;
    EXPECT_TRUE(fs::exists(f.root / "stuck" / "game.txt" / "inside"));
}

TEST(LibraryScreen, TheBrowserAddsAGameFolderAndRefusesOneThatIsNone) {
    LibraryFixture f;
    LibraryScreen s = f.Screen();
    EXPECT_EQ(s.Take(Key('A')).kind, LibraryScreen::Action::Redraw);
    ASSERT_TRUE(s.Browser());
    EXPECT_EQ(s.Browser()->Folder(), (f.root / "games").string());
    // Rows: "add this folder", "..", new, nothing, old, third.
    s.Take(Key(win32::VK_DOWN));
    // The browser opens on "add this folder", row 0, so the three steps go to "..", "new" and
    // "nothing". On the screen each folder sits one row lower than in the browser's own entries.
    s.Take(Key(win32::VK_DOWN));
    s.Take(Key(win32::VK_DOWN));  // nothing
    EXPECT_EQ(s.Take(Key(win32::VK_RETURN)).kind, LibraryScreen::Action::Redraw);
    EXPECT_EQ(s.Browser()->Folder(), (f.root / "games" / "nothing").string());
    // Return on the first row: it is no game, and the line says why.
    EXPECT_EQ(s.Take(Key(win32::VK_RETURN)).kind, LibraryScreen::Action::Redraw);
    ASSERT_TRUE(s.Browser()) << "still browsing";
    EXPECT_NE(s.Message().find("holds no .ini file: it is not a game folder"), std::string::npos)
        << s.Message();
    // Backspace goes up with "nothing" selected; Down to "old", Right enters, Space adds it.
    s.Take(Key(win32::VK_BACK));
    EXPECT_EQ(s.Browser()->Folder(), (f.root / "games").string());
    // "nothing" is selected after going up, so the first step reaches "old" and the second
    // "third".
    s.Take(Key(win32::VK_DOWN));
    s.Take(Key(win32::VK_DOWN));  // third
    s.Take(Key(win32::VK_RIGHT));
    EXPECT_EQ(s.Browser()->Folder(), (f.root / "games" / "third").string());
    // Space adds the folder being shown from whatever row is selected, without going back to the
    // first one.
    EXPECT_EQ(s.Take(Key(' ')).kind, LibraryScreen::Action::Redraw);
    EXPECT_FALSE(s.Browser()) << "back to the list";
    ASSERT_EQ(s.Games().size(), 3u);
    // Guards the index below: 3 would be the row that adds a folder, not a game. The new game is
    // found through the selection, so the test does not depend on where the list places it.
    ASSERT_LT(s.Selected(), 3);
    EXPECT_EQ(s.Games()[size_t(s.Selected())].entry.record.iniPath,
              (f.root / "games" / "third" / "third.ini").string());
    EXPECT_NE(s.Message().find("Added: third"), std::string::npos) << s.Message();
    // Adding leaves the new game selected, so Return plays it at once.
    LibraryScreen::Action a = s.Take(Key(win32::VK_RETURN));
    EXPECT_EQ(a.kind, LibraryScreen::Action::Play);
    EXPECT_EQ(a.iniPath, (f.root / "games" / "third" / "third.ini").string());
}

TEST(LibraryScreen, MouseWheelAndGamepad) {
    LibraryFixture f;
    LibraryScreen s = f.Screen();
    // The second row is 84 pixels below the first, which starts at 56.
    EXPECT_EQ(s.Take(Click(300, 56 + 84 + 20)).kind, LibraryScreen::Action::Redraw);
    // The click at y = 160 falls into the second row, which runs from 140 to 224. The first click
    // on a row only selects it; the second plays it.
    EXPECT_EQ(s.Selected(), 1);
    EXPECT_EQ(s.Take(Click(300, 56 + 84 + 20)).kind, LibraryScreen::Action::Play)
        << "a click on the selected row plays it";
    EXPECT_EQ(s.Take(Click(300, 470)).kind, LibraryScreen::Action::None) << "below the rows";
    // A double click plays the row under it, here the first (56 to 140), although the second was
    // selected, and moves the selection there.
    EXPECT_EQ(s.Take(Click(300, 60, win32::WM_LBUTTONDBLCLK)).kind, LibraryScreen::Action::Play);
    EXPECT_EQ(s.Selected(), 0);
    // A negative turn goes down the list and a positive one goes up, one row for a notch.
    EXPECT_EQ(s.Take(Wheel(-1)).kind, LibraryScreen::Action::Redraw);
    EXPECT_EQ(s.Selected(), 1);
    EXPECT_EQ(s.Take(Wheel(1)).kind, LibraryScreen::Action::Redraw);
    EXPECT_EQ(s.Selected(), 0);
    s.Take(Pad(PadButton::DpadDown));
    s.Take(Pad(PadButton::DpadDown));
    // Past both games, on the row that adds a folder; A there opens the browser, as Return would.
    EXPECT_EQ(s.Selected(), 2);
    EXPECT_EQ(s.Take(Pad(PadButton::A)).kind, LibraryScreen::Action::Redraw);
    ASSERT_TRUE(s.Browser());
    EXPECT_EQ(s.Take(Pad(PadButton::B)).kind, LibraryScreen::Action::Redraw);
    EXPECT_FALSE(s.Browser());
    // B steps back one level at a time: the first press closed the browser, and this one, in the
    // list, quits.
    EXPECT_EQ(s.Take(Pad(PadButton::B)).kind, LibraryScreen::Action::Quit);
}

// Drawn with the machine's fonts: the list and the browser differ, and the
// selected row is framed where it is.
TEST(LibraryScreen, DrawsTheListAndTheBrowser) {
    LibraryFixture f;
    LibraryScreen s = f.Screen();
    FreeTypeFonts fonts;
    LibraryFonts libraryFonts(&fonts, UiLanguage::English);
    // Without a font there is no text to draw, so the test is skipped on such a machine rather
    // than failed.
    if (!libraryFonts.For("A", 16)) GTEST_SKIP() << "no font installed";
    // Each call draws the screen's present state into a new bitmap, so the earlier pictures stay
    // as they were for the comparisons.
    auto draw = [&] {
        Bitmap b;
        b.CreateBlank(LibraryScreen::kWidth, LibraryScreen::kHeight, false);
        s.Draw(b, libraryFonts);
        return b;
    };
    const Bitmap list = draw();
    s.Take(Key(win32::VK_DOWN));
    const Bitmap second = draw();
    s.Take(Key('A'));
    const Bitmap browser = draw();
    EXPECT_NE(list.pixels, second.pixels);
    EXPECT_NE(list.pixels, browser.pixels);
    // The first row's frame moved to the second row.
    auto at = [](const Bitmap& b, int x, int y) {
        // Joins the pixel's first three bytes into one number, so that one comparison covers them
        // all and a failure prints a single value.
        const uint8_t* p = b.PixelAt(x, y);
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    // Both points lie 4 pixels below the top of their row, near its right end: y = 60 in the first
    // and 144 in the second. Both must change, since one row loses the frame and the other gains
    // it.
    EXPECT_NE(at(list, 590, 60), at(second, 590, 60));
    EXPECT_NE(at(list, 590, 60 + 84), at(second, 590, 60 + 84));
}

}  // namespace
