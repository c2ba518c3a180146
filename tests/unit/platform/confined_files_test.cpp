// A game folder holding links, FIFOs and folders where files are expected:
// every name is opened below the folder or refused, the same whether the
// kernel resolves it (openat2) or the walk does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/shared/confined_files.h"
#include "platform/shared/temp_files.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing file fails a comparison with
// expected text instead of stopping the test.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads from the descriptor's current position up to the end or an error, and leaves closing to
// the caller.
std::string ReadFd(int fd) {
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    return out;
}

// outer/ holds outside.txt and the game folder game/, whose entries try every
// way out that a downloaded archive can bring.
class ConfinedFilesTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // True forces the walk, false leaves the kernel's resolution in use. The setting outlives
        // the fixture, so TearDown has to put it back.
        ForceResolveWalk(GetParam());
        outer_ =
            fs::temp_directory_path() /
            ("vomarin-confined-" + std::to_string(::getpid()) + "-" + std::to_string(GetParam()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(outer_);
        game_ = outer_ / "game";
        fs::create_directories(game_ / "sub");
        fs::create_directories(game_ / "folder");
        std::ofstream(outer_ / "outside.txt") << "secret";
        std::ofstream(game_ / "data.bin") << "data";
        std::ofstream(game_ / "sub" / "file.txt") << "inside";
        // A relative target counts from the folder that holds the link, not from game/. So
        // sub/uplink, "../data.bin", stays inside, while sub/outlink, "../../outside.txt", climbs
        // one level too far.
        fs::create_symlink("sub/file.txt", game_ / "inlink");
        fs::create_symlink("sub", game_ / "subl");
        fs::create_symlink("..", game_ / "up");
        // Leads above outer_ itself, where there is no outside.txt. The tables still expect
        // Outside for h/outside.txt, not Missing.
        fs::create_symlink("../..", game_ / "h");
        fs::create_symlink((outer_ / "outside.txt").string(), game_ / "abs");
        fs::create_symlink("sub/../../outside.txt", game_ / "dotdot");
        fs::create_symlink("../../outside.txt", game_ / "sub" / "outlink");
        fs::create_symlink("../data.bin", game_ / "sub" / "uplink");
        // Points at itself, so following it never ends; the tables expect Failed rather than
        // Outside or Missing.
        fs::create_symlink("loop", game_ / "loop");
        // A plain blocking open of a FIFO for reading waits for a writer, so an opener that did
        // that would hang the test instead of failing a row.
        ASSERT_EQ(::mkfifo((game_ / "fifo").c_str(), 0644), 0);
        folder_ = OpenFolder(game_.string());
        ASSERT_TRUE(folder_);
    }
    void TearDown() override {
        ForceResolveWalk(false);
        fs::remove_all(outer_);
    }
    fs::path outer_, game_;
    UniqueFd folder_;
};

struct ReadCase {
    const char* name;
    Refusal refusal;
    const char* content;  // what the open file holds when it opens
};

TEST_P(ConfinedFilesTest, ReadsStayInsideTheFolder) {
    // A ".." is allowed as long as the path stays at or below game/: "sub/../data.bin" goes down
    // one and back up, while "sub/../../outside.txt" goes one further and is refused. "data.bin/x"
    // treats a file as a folder and counts as Missing.
    for (const ReadCase& c : std::initializer_list<ReadCase>{
             {"data.bin", Refusal::None, "data"},
             {"sub/file.txt", Refusal::None, "inside"},
             {"sub//file.txt", Refusal::None, "inside"},
             {"./sub/./file.txt", Refusal::None, "inside"},
             {"sub/../data.bin", Refusal::None, "data"},
             {"inlink", Refusal::None, "inside"},
             {"subl/file.txt", Refusal::None, "inside"},
             {"sub/uplink", Refusal::None, "data"},
             {"up/outside.txt", Refusal::Outside, ""},
             {"h/outside.txt", Refusal::Outside, ""},
             {"abs", Refusal::Outside, ""},
             {"dotdot", Refusal::Outside, ""},
             {"sub/outlink", Refusal::Outside, ""},
             {"../outside.txt", Refusal::Outside, ""},
             {"sub/../../outside.txt", Refusal::Outside, ""},
             {"/etc/passwd", Refusal::Outside, ""},
             {"loop", Refusal::Failed, ""},
             {"fifo", Refusal::NotRegular, ""},
             {"folder", Refusal::NotRegular, ""},
             {"missing.dat", Refusal::Missing, ""},
             {"nodir/missing.dat", Refusal::Missing, ""},
             {"data.bin/x", Refusal::Missing, ""},
         }) {
        OpenResult r = OpenRegularFileBeneath(folder_.Get(), c.name);
        EXPECT_EQ(int(r.refusal), int(c.refusal)) << c.name;
        // A descriptor comes back exactly when nothing was refused.
        EXPECT_EQ(bool(r.fd), c.refusal == Refusal::None) << c.name;
        if (r.fd) {
            EXPECT_EQ(ReadFd(r.fd.Get()), c.content) << c.name;
        }
    }
}

struct WriteCase {
    const char* name;
    Refusal refusal;
    const char* written;  // the file that then holds the bytes, below game/
};

TEST_P(ConfinedFilesTest, WritesStayInsideTheFolder) {
    // "sub/.." comes back to game/ itself, which is inside but a folder, so it is NotRegular and
    // not Outside.
    for (const WriteCase& c : std::initializer_list<WriteCase>{
             {"new.dat", Refusal::None, "new.dat"},
             {"sub/new.dat", Refusal::None, "sub/new.dat"},
             {"subl/new2.dat", Refusal::None, "sub/new2.dat"},
             {"data.bin", Refusal::None, "data.bin"},
             // A link that stays inside is written through: the link remains.
             {"inlink", Refusal::None, "sub/file.txt"},
             {"sub/uplink", Refusal::None, "data.bin"},
             {"h/outside.txt", Refusal::Outside, ""},
             {"up/outside.txt", Refusal::Outside, ""},
             {"abs", Refusal::Outside, ""},
             {"dotdot", Refusal::Outside, ""},
             {"sub/outlink", Refusal::Outside, ""},
             {"../outside.txt", Refusal::Outside, ""},
             {"/tmp/x", Refusal::Outside, ""},
             {"fifo", Refusal::NotRegular, ""},
             {"folder", Refusal::NotRegular, ""},
             {"sub/..", Refusal::NotRegular, ""},
             {"loop", Refusal::Failed, ""},
             {"nodir/x.dat", Refusal::Missing, ""},
         }) {
        // The text carries the row's own name, so bytes left by an earlier row cannot pass for
        // this one's. This matters for data.bin, which is written under its own name and again
        // through sub/uplink.
        const std::string bytes = std::string("written as ") + c.name;
        std::span<const uint8_t> span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(int(WriteFileBeneath(folder_.Get(), c.name, span)), int(c.refusal)) << c.name;
        if (c.refusal == Refusal::None) {
            // Reads the real file and not the link, to show where the bytes went.
            EXPECT_EQ(ReadText(game_ / c.written), bytes) << c.name;
        }
        // Checked after each row, refused or not, so a write that escapes is pinned to the name
        // that caused it.
        EXPECT_EQ(ReadText(outer_ / "outside.txt"), "secret") << c.name;
    }
    // Writing by renaming a new file over the given name would have turned the link into a plain
    // file.
    EXPECT_TRUE(fs::is_symlink(game_ / "inlink"));
    EXPECT_TRUE(fs::is_symlink(game_ / "abs"));
    EXPECT_TRUE(fs::is_fifo(game_ / "fifo"));
    // Nothing but the files written is left behind.
    for (const auto& e : fs::recursive_directory_iterator(outer_))
        EXPECT_EQ(TempNameOwner(e.path().filename().string()), 0) << e.path();
}

// Both ways of resolving run against the same tables, so they must agree on each row, down to the
// kind of refusal.
INSTANTIATE_TEST_SUITE_P(KernelAndWalk, ConfinedFilesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Walk" : "Kernel"; });

struct TempNameCase {
    const char* name;
    pid_t owner;
};

TEST(TempFiles, NamesCarryTheirProcess) {
    // An owner of 0 means the name is not one of these temporaries, so process id 0 cannot be an
    // owner either. Each refused ".vomarin" row spoils one part of the pattern: the process id,
    // the counter or the ending.
    for (const TempNameCase& c : std::initializer_list<TempNameCase>{
             {".vomarin-123-0.tmp", 123},
             {".vomarin-99999-42.tmp", 99999},
             {".vomarin--1.tmp", 0},
             {".vomarin-12-.tmp", 0},
             {".vomarin-x-1.tmp", 0},
             {".vomarin-0-1.tmp", 0},
             {".vomarin-12-1.tmp.bak", 0},
             {"vomarin-12-1.tmp", 0},
             {".save.dat.AbC123", 0},
             {"save.dat", 0},
         })
        EXPECT_EQ(TempNameOwner(c.name), c.owner) << c.name;
    std::string mine = EngineTempName();
    EXPECT_EQ(TempNameOwner(mine), ::getpid());
    // Two names made in a row by one process must differ, or its second temporary would land on
    // the first.
    EXPECT_NE(EngineTempName(), mine);
    EXPECT_LT(mine.size(), 64u);
}

// A process id that is certainly not running: a child that has ended and been reaped.
pid_t EndedProcess() {
    pid_t child = ::fork();
    // _exit leaves at once, without running the exit handlers or flushing the buffered output that
    // the child copied from the test.
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The id is usable only after the wait above: an ended child that has not been reaped still
    // holds its process id and would look alive.
    return child;
}

TEST(TempFiles, StaleTemporariesAreRemovedAndLiveOnesKept) {
    fs::path top = fs::temp_directory_path() / ("vomarin-stale-" + std::to_string(::getpid()));
    fs::remove_all(top);
    fs::path dir = top / "game", other = top / "other";
    fs::create_directories(dir / "save" / "deeper" / "deepest");
    fs::create_directories(other);
    const std::string gone = std::to_string(EndedProcess());
    // The parent is a handy process that is running and is not this one, so its temporaries must
    // count as in use.
    const std::string live = std::to_string(::getppid());
    struct Entry {
        std::string name;
        bool kept;
    };
    std::vector<Entry> entries = {
        {".vomarin-" + gone + "-0.tmp", false},
        {"save/.vomarin-" + gone + "-3.tmp", false},
        {"save/deeper/.vomarin-" + gone + "-4.tmp", false},
        {"save/deeper/deepest/.vomarin-" + gone + "-7.tmp", true},  // below the depth looked at
        {".vomarin-" + live + "-0.tmp", true},  // another engine writing right now
        {".vomarin-" + std::to_string(::getpid()) + "-9.tmp", true},  // ours
        {"save.dat", true},
        {".vomarin-" + gone + "-1.tmp.keep", true},
    };
    for (const Entry& e : entries) std::ofstream(dir / e.name) << "x";
    // A link named like a temporary is not a file of ours to remove, and a
    // linked folder is not looked into.
    fs::create_symlink(other, dir / ("save/.vomarin-" + gone + "-5.tmp"));
    // Stale by its name and in reach only through the two links, so it disappears if either of
    // them is followed.
    std::ofstream(other / (".vomarin-" + gone + "-6.tmp")) << "x";
    // What lies behind this link would be at depth 2, within the limit, so only the rule about
    // links protects it.
    fs::create_symlink(other, dir / "save" / "linked");

    // The limit of 2 covers dir, save and save/deeper, but not deepest one level below. That
    // leaves the files numbered 0, 3 and 4 of the ended process, hence 3; removing the link
    // numbered 5 would make it 4.
    EXPECT_EQ(RemoveStaleTemporaries(dir.string(), 2), 3);
    for (const Entry& e : entries) EXPECT_EQ(fs::exists(dir / e.name), e.kept) << e.name;
    EXPECT_TRUE(fs::is_symlink(dir / ("save/.vomarin-" + gone + "-5.tmp")));
    EXPECT_TRUE(fs::exists(other / (".vomarin-" + gone + "-6.tmp")));
    fs::remove_all(top);
}

}  // namespace
