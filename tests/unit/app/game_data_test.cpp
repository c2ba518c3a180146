// Each game its own data: the identity that keys a game's data folder (two
// games of the same .ini name never share it, a moved game keeps it), the
// move of the last release's folder (only this game's files, never a
// replacement), and the record the list of games played before reads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_identity.h"
#include "app/player/game_data.h"
#include "engine/snapshot.h"
#include "platform/shared/posix_host.h"
#include "tests/support/game_files.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

// The test's own name is part of the folder name, so the two tests that both ask for "move"
// through the fixture get folders of their own.
fs::path FreshDir(const std::string& what) {
    return FreshTestDir("game_data_" + what + "_" + CurrentTestName());
}

// A missing file reads as an empty string, because a stream that failed to open is at its end at
// once. The move test relies on this for rows whose new folder has no seen.txt. Binary mode keeps
// line ends as they are on disk.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A view into `s`, not a copy: the string must outlive the span. A literal argument makes a
// temporary that lasts only to the end of the full expression, so use the result inside the same
// call, as the tests here do.
std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST(GameIdentity, NameIsTheBaseNameAndTheFoldedHashOfEntryZero) {
    // The digits: FNV-1a 64 (the published offset basis for no bytes, and the
    // reference value for "a"), high half XOR low half.
    struct Row {
        std::string base, entry, id;
    };
    // For "demo" with no bytes the 64-bit hash is cbf29ce484222325, and cbf29ce4 XOR 84222325 is
    // 4fd0bfc1. The last three rows hold base names that cannot stand as part of one folder name:
    // a slash becomes "_", ".." becomes "_", and an empty name falls back to "vomarin".
    for (const Row& r :
         {Row{"demo", "", "demo-4fd0bfc1"}, Row{"demo", "a", "demo-296230c0"},
          Row{"demo", std::string("\x01\x02", 2), "demo-bcc7b42d"}, Row{"a/b", "a", "a_b-296230c0"},
          Row{"..", "a", "_-296230c0"}, Row{"", "a", "vomarin-296230c0"}})
        EXPECT_EQ(GameIdentityName(r.base, Bytes(r.entry)), r.id) << r.base << " " << r.entry;
}

TEST(GameIdentity, TwoGamesOfOneIniNameDifferAndAMovedGameKeepsItsIdentity) {
    const fs::path dir = FreshDir("identity");
    struct Game {
        std::string folder, ini, archive, entry0, entry1;
    };
    // An original and its translation (same .ini name, other scripts); the
    // original copied elsewhere, its archive's later entries changed (entry 0
    // names the game; a patch of another entry keeps it).
    const std::vector<Game> games = {{"original", "demo.ini", "scripts.arc", "zh", "x"},
                                     {"translation", "demo.ini", "scripts.arc", "ja", "x"},
                                     {"moved/deeper", "demo.ini", "SCRIPTS.ARC", "zh", "x"},
                                     {"unreadable", "demo.ini", "missing.arc", "zh", "x"}};
    // Filled in the order of `games`; the checks below pick results by position, so a row added in
    // the middle shifts them.
    std::vector<GameIdentity> ids;
    for (const Game& g : games) {
        WriteTestFile(dir / g.folder / g.ini, g.archive + "\r\n");
        // The fourth game gets its .ini but no archive, so there is no entry 0 to hash and its
        // identity must stay empty.
        if (g.folder != "unreadable")
            WriteTestFile(dir / g.folder / g.archive, OneEntryArchive(g.entry0));
        PosixHost host;
        GameLocation where{(dir / g.folder).string() + "/", (dir / g.folder / g.ini).string(),
                           "demo"};
        ids.push_back(IdentifyGame(where, host));
    }
    EXPECT_EQ(ids[0].id, GameIdentityName("demo", Bytes("zh")));
    EXPECT_NE(ids[0].id, ids[1].id);
    // The copy differs in folder and in the case of the archive's name, so neither may take part
    // in the identity.
    EXPECT_EQ(ids[0].id, ids[2].id);
    EXPECT_EQ(ids[3].id, "") << "no archive, no identity";
    EXPECT_EQ(ids[0].archiveName, "scripts.arc");
    EXPECT_NE(ids[0].archiveHash, 0u);
    EXPECT_NE(ids[0].archiveHash, ids[1].archiveHash);
    fs::remove_all(dir);
}

// Gives each test one temporary root and the paths of two sibling folders in it, the bare game
// name and the name with a hash. Only the paths are prepared: neither folder exists until a test
// writes into it. Both end in a slash because the tests append file names directly.
class OldFolderMove : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshDir("move");
        old_ = (dir_ / "demo").string() + "/";
        new_ = (dir_ / "demo-12345678").string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }
    // A snapshot of the game named `name` whose archive hashes to `hash`.
    void Snapshot(const std::string& file, const std::string& name, uint64_t hash) {
        // The bytes come from a real machine's snapshot, so the name and hash are stored where the
        // move will look for them. The folder is made first, since each row of the move test
        // starts with both folders deleted. A failed ASSERT in here ends only this helper, not the
        // test that called it.
        TestMachine t;
        std::vector<uint8_t> bytes = TakeSnapshot(*t.m, SnapshotGame{name, hash}, 0);
        fs::create_directories(fs::path(file).parent_path());
        ASSERT_TRUE(WriteSnapshotFile(file, bytes));
    }
    fs::path dir_;
    std::string old_, new_;
};

TEST_F(OldFolderMove, OnlyThisGamesFilesMoveAndNothingIsReplaced) {
    // `kOurs` is also the hash handed to the move, so a snapshot made with `kTheirs` counts as
    // another game's although both carry the name "demo".
    constexpr uint64_t kOurs = 0x1111, kTheirs = 0x2222;
    struct Row {
        std::string name;
        // Files in the old folder: "seen" (seen.txt), "save" (a block file),
        // "ours:quick" / "theirs:quick" / "bad:quick" (snapshots), and the new folder's.
        std::vector<std::string> old, already;
        std::vector<std::string> moved;  // file names, sorted
        bool oldRemoved;
    };
    // The rows pin down when seen.txt, which is no snapshot, may go: it moves with our snapshots,
    // with none, or beside a damaged one, but stays as soon as one snapshot is another game's. The
    // old folder is removed only once nothing is left in it.
    const std::vector<Row> rows = {
        {"only ours",
         {"seen", "save", "ours:quick", "ours:slot1"},
         {},
         {"quick.snap", "save.dat", "seen.txt", "slot1.snap"},
         true},
        {"no snapshots", {"seen"}, {}, {"seen.txt"}, true},
        {"shared with another game",
         {"seen", "ours:slot1", "theirs:quick"},
         {},
         {"slot1.snap"},
         false},
        {"a damaged snapshot stays", {"seen", "bad:quick"}, {}, {"seen.txt"}, false},
        {"the new folder keeps its own", {"seen", "ours:quick"}, {"seen"}, {"quick.snap"}, false},
        {"nothing there", {}, {}, {}, false},
    };
    for (const Row& r : rows) {
        fs::remove_all(old_);
        fs::remove_all(new_);
        // "ours:quick" splits at the colon into the owner "ours" and the file quick.snap. "seen"
        // and "save" have no colon and must be handled before the split.
        auto make = [&](const std::string& folder, const std::string& what) {
            if (what == "seen") {
                // The folder's path is written into the text so that the old and the new seen.txt
                // differ; with equal contents the check for a replaced file could not notice one.
                WriteTestFile(folder + "seen.txt",
                              "scripts.arc\t0\t16\t0123456789abcdef\n" + folder);
            } else if (what == "save") {
                WriteTestFile(folder + "save.dat", "blocks");
            } else {
                const std::string owner = what.substr(0, what.find(':'));
                const std::string file = folder + what.substr(what.find(':') + 1) + ".snap";
                if (owner == "bad")
                    WriteTestFile(file, "not a snapshot");
                else
                    Snapshot(file, "demo", owner == "ours" ? kOurs : kTheirs);
            }
        };
        for (const std::string& f : r.old) make(old_, f);
        for (const std::string& f : r.already) make(new_, f);
        // Taken before the move, to compare with what the file holds afterwards.
        const std::string newSeen = Read(new_ + "seen.txt");
        DataFolderMove move = MoveOldDataFolder(old_, new_, "demo", kOurs);
        std::vector<std::string> moved = move.moved;
        // The order in which files were moved is not part of the contract, so the names are sorted
        // to match the rows.
        std::sort(moved.begin(), moved.end());
        EXPECT_EQ(moved, r.moved) << r.name;
        for (const std::string& f : moved) EXPECT_TRUE(fs::exists(new_ + f)) << r.name << " " << f;
        // A row without old files never had an old folder, and its absence must not count as a
        // removal; hence the test for `r.old` first.
        EXPECT_EQ(!r.old.empty() && !fs::exists(old_), r.oldRemoved) << r.name;
        if (!r.already.empty()) {
            EXPECT_EQ(Read(new_ + "seen.txt"), newSeen) << r.name << ": replaced";
        }
        // Every file is somewhere.
        size_t kept = 0;
        // With an error code the iterator over a removed folder is simply empty instead of
        // throwing, and `kept` stays 0.
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(old_, ec)) kept += e.is_regular_file() ? 1 : 0;
        // In "shared with another game" three files go in, slot1.snap moves, and seen.txt and
        // quick.snap stay: 2 + 1 = 3, with two names in `left`.
        EXPECT_EQ(kept + move.moved.size(), r.old.size()) << r.name;
        EXPECT_EQ(move.left.size(), kept) << r.name;
    }
}

TEST_F(OldFolderMove, ALinkInTheOldPlaceIsLeftAlone) {
    const fs::path elsewhere = dir_ / "elsewhere";
    WriteTestFile(elsewhere / "seen.txt", "x");
    // The link stands exactly where `old_` points, so seen.txt can be reached through the old
    // path. The move must notice the link itself, or it would take files out of a folder that lies
    // elsewhere.
    fs::create_directory_symlink(elsewhere, dir_ / "demo");
    DataFolderMove move = MoveOldDataFolder(old_, new_, "demo", 1);
    EXPECT_TRUE(move.moved.empty());
    EXPECT_TRUE(fs::exists(elsewhere / "seen.txt"));
}

// The record is a player file: a FIFO in its place is neither waited on nor replaced.
TEST(GameRecord, AFifoInItsPlaceIsRefused) {
    const fs::path dir = FreshDir("record_fifo");
    const fs::path file = dir / kGameRecordFile;
    // An ordinary open of a FIFO for reading blocks until a writer comes, so a reader that did not
    // check the file's kind would hang this test rather than fail it.
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    EXPECT_TRUE(ReadGameRecord(dir.string() + "/").id.empty());
    EXPECT_FALSE(WriteGameRecord(dir.string() + "/", GameRecord{"demo-1", "/g/demo.ini", "", 1}));
    struct stat st;
    // Looks at the place itself after the refused write: a write that renamed a finished file over
    // it would leave a regular file here.
    ASSERT_EQ(lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(GameRecord, ReadsBackWhatItWrites) {
    const fs::path dir = FreshDir("record");
    // The title holds a line break on purpose. The record is a text of key=value lines, so a break
    // kept as it is would turn the rest of the title into a line of its own.
    GameRecord r{"demo-12345678", "/games/demo/demo.ini", "The Demo\nsecond line", 1767225600};
    ASSERT_TRUE(WriteGameRecord(dir.string() + "/", r));
    GameRecord back = ReadGameRecord(dir.string() + "/");
    EXPECT_EQ(back.id, r.id);
    EXPECT_EQ(back.iniPath, r.iniPath);
    EXPECT_EQ(back.title, "The Demo second line") << "one line per value";
    EXPECT_EQ(back.lastPlayed, r.lastPlayed);
    struct Row {
        std::string text;
        bool ok;
        long long lastPlayed;
    };
    // Only the ini line is required: without it the text is refused. A time that is no number or
    // is negative reads as 0 and the record still counts. The last row needs its explicit length,
    // 7, because a plain literal would end at the zero byte.
    for (const Row& row : {Row{"ini=/a.ini\nlast-played=12\n", true, 12},
                           Row{"ini=/a.ini\r\nlast-played=x\r\n", true, 0},
                           Row{"ini=/a.ini\nlast-played=-5\n", true, 0}, Row{"title=t\n", false, 0},
                           Row{"", false, 0}, Row{std::string("ini=\0x\n", 7), true, 0}}) {
        GameRecord parsed;
        EXPECT_EQ(ParseGameRecord(row.text, parsed), row.ok) << row.text;
        EXPECT_EQ(parsed.lastPlayed, row.lastPlayed) << row.text;
    }
    fs::remove_all(dir);
}

}  // namespace
