// The game folder's confinement on a Windows host (built for Windows, run
// under Wine by tests/windows/run.sh): every name a script or a downloaded
// game can bring is opened below the game folder or refused, Windows's own
// kinds of names included: device names, streams, trailing dots and spaces,
// drive-relative and UNC names, 8.3 short names, links and junctions.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/shared/confined_files.h"
#include "platform/shared/host_files.h"
#include "platform/windows/wide_text.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(int fd) {
    std::unique_ptr<ReadableFile> f = ReadableFileOf(UniqueFd(fd));
    if (!f) return "<not readable>";
    std::string out(size_t(f->Size()), '\0');
    if (!f->ReadAt(0, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size())))
        return "<failed>";
    return out;
}

class WindowsConfinement : public ::testing::Test {
protected:
    void SetUp() override {
        outer_ = fs::temp_directory_path() /
                 ("vomarin-wconfined-" + std::to_string(GetCurrentProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(outer_);
        game_ = outer_ / "game";
        fs::create_directories(game_ / "sub");
        std::ofstream(outer_ / "outside.txt") << "secret";
        std::ofstream(game_ / "data.bin") << "data";
        std::ofstream(game_ / "sub" / "file.txt") << "inside";
        std::ofstream(game_ / "a long file name.txt") << "long";
        folder_ = OpenFolder(game_.generic_string());
        ASSERT_TRUE(folder_);
    }
    void TearDown() override {
        folder_ = UniqueFd();
        std::error_code ec;
        fs::remove_all(outer_, ec);
    }
    fs::path outer_, game_;
    UniqueFd folder_;
};

struct ReadCase {
    const char* name;
    Refusal refusal;
    const char* text;  // what the file holds when it opens
};

TEST_F(WindowsConfinement, EveryNameOpensBelowTheFolderOrIsRefused) {
    for (const ReadCase& c : std::initializer_list<ReadCase>{
             {"data.bin", Refusal::None, "data"},
             {"DATA.BIN", Refusal::None, "data"},  // Windows names ignore case
             {"sub/file.txt", Refusal::None, "inside"},
             {"sub\\file.txt", Refusal::None, "inside"},
             {"sub/../data.bin", Refusal::None, "data"},
             {"../outside.txt", Refusal::Outside, nullptr},
             {"sub/../../outside.txt", Refusal::Outside, nullptr},
             {"C:/Windows/win.ini", Refusal::Outside, nullptr},
             {"C:win.ini", Refusal::Outside, nullptr},
             {"\\outside.txt", Refusal::Outside, nullptr},
             {"//server/share/x", Refusal::Outside, nullptr},
             {"CON", Refusal::NotRegular, nullptr},
             {"nul", Refusal::NotRegular, nullptr},
             {"sub/COM1", Refusal::NotRegular, nullptr},
             {"con.txt", Refusal::NotRegular, nullptr},
             {"LPT1.dat", Refusal::NotRegular, nullptr},
             {"data.bin:stream", Refusal::Missing, nullptr},
             {"data.bin::$DATA", Refusal::Missing, nullptr},
             {"data.bin.", Refusal::Missing, nullptr},
             {"data.bin ", Refusal::Missing, nullptr},
             {"sub./file.txt", Refusal::Missing, nullptr},
             {"sub", Refusal::NotRegular, nullptr},
             {"missing.bin", Refusal::Missing, nullptr},
             {"da?a.bin", Refusal::Missing, nullptr},
         }) {
        OpenResult r = OpenRegularFileBeneath(folder_.Get(), c.name);
        EXPECT_EQ(int(r.refusal), int(c.refusal)) << c.name;
        if (c.text) {
            EXPECT_EQ(ReadAll(r.fd.Release()), c.text) << c.name;
        }
    }
}

TEST_F(WindowsConfinement, AShortNameOpensTheSameFileInside) {
    wchar_t shortName[MAX_PATH];
    std::wstring longPath = WideOf((game_ / "a long file name.txt").generic_string());
    DWORD n = GetShortPathNameW(longPath.c_str(), shortName, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) GTEST_SKIP() << "this file system keeps no short names";
    std::string name = Utf8Of(fs::path(shortName).filename().wstring());
    OpenResult r = OpenRegularFileBeneath(folder_.Get(), name);
    ASSERT_EQ(int(r.refusal), int(Refusal::None)) << name;
    EXPECT_EQ(ReadAll(r.fd.Release()), "long") << name;
}

// A link into the game folder and one out of it, followed or refused.
void ExpectLinksConfined(const fs::path& outer) {
    UniqueFd game = OpenFolder((outer / "game").generic_string());
    ASSERT_TRUE(game);
    EXPECT_EQ(int(OpenRegularFileBeneath(game.Get(), "outlink").refusal), int(Refusal::Outside));
    OpenResult in = OpenRegularFileBeneath(game.Get(), "inlink");
    ASSERT_EQ(int(in.refusal), int(Refusal::None));
    EXPECT_EQ(ReadAll(in.fd.Release()), "inside");
    // A write through a link that leads out is refused, and the file outside stays.
    const uint8_t bytes[] = {'x'};
    EXPECT_NE(int(WriteFileBeneath(game.Get(), "outlink", bytes)), int(Refusal::None));
    // A link whose file is missing cannot be shown to stay inside: never replaced.
    if (fs::exists(fs::symlink_status(outer / "game" / "dangling"))) {
        EXPECT_EQ(int(WriteFileBeneath(game.Get(), "dangling", bytes)), int(Refusal::Outside));
    }
    std::ifstream outside(outer / "outside.txt");
    std::string kept((std::istreambuf_iterator<char>(outside)), std::istreambuf_iterator<char>());
    EXPECT_EQ(kept, "secret");
}

TEST_F(WindowsConfinement, LinksAreFollowedOnlyWhileTheyStayInside) {
    auto native = [](fs::path p) { return p.make_preferred().wstring(); };
    CreateSymbolicLinkW(native(game_ / "outlink").c_str(), native(outer_ / "outside.txt").c_str(),
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    CreateSymbolicLinkW(native(game_ / "inlink").c_str(), L"sub\\file.txt",
                        SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
    if (fs::exists(fs::symlink_status(game_ / "outlink"))) ExpectLinksConfined(outer_);
    // Wine makes no Windows links (its call answers success and makes nothing);
    // there the host's own links, which Wine follows, are the ones a game brings:
    // tests/windows/run.sh makes such a folder and names it here.
    const char* host = std::getenv("VOMARIN_WINDOWS_LINKS");
    if (host && *host) {
        ExpectLinksConfined(fs::path(host));
    } else if (!fs::exists(fs::symlink_status(game_ / "outlink"))) {
        GTEST_SKIP() << "no links can be made here";
    }
}

TEST_F(WindowsConfinement, WritesReplaceAtomicallyAndRefuseWindowsNames) {
    const uint8_t bytes[] = {'n', 'e', 'w'};
    EXPECT_EQ(int(WriteFileBeneath(folder_.Get(), "save/../data.bin", bytes)),
              int(Refusal::Missing));
    EXPECT_EQ(int(WriteFileBeneath(folder_.Get(), "data.bin", bytes)), int(Refusal::None));
    std::ifstream in(game_ / "data.bin", std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "new");
    for (const char* name : {"CON", "aux.sav", "x.sav:stream", "x.sav.", "../x.sav", "C:/x.sav"})
        EXPECT_NE(int(WriteFileBeneath(folder_.Get(), name, bytes)), int(Refusal::None)) << name;
    // Nothing but data.bin (and no temporary) is left in the folder.
    int files = 0;
    for (const auto& e : fs::directory_iterator(game_))
        if (e.is_regular_file()) ++files;
    EXPECT_EQ(files, 2);  // data.bin and "a long file name.txt"
    EXPECT_FALSE(fs::exists(outer_ / "x.sav"));
}

}  // namespace
