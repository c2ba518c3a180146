// Why a snapshot cannot be used, in the player's language: the reasons the
// snapshot reader really gives for real faults (garbage, a cut file, another
// game's, a missing file) each read as their own sentence in Japanese and
// Chinese, naming the game or the file; English keeps the reader's words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player/snapshot_problem_text.h"
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "engine/snapshot_io.h"
#include "tests/support/test_machine.h"

namespace {

const SnapshotGame kGame{"rin", 0x1234};

// The reader's own reason for `bytes` as this game's snapshot.
std::string ReasonFor(const std::vector<uint8_t>& bytes) {
    SnapshotHeader header;
    std::string error;
    EXPECT_FALSE(ReadSnapshotHeader(bytes, &kGame, header, error));
    return error;
}

std::vector<uint8_t> ASnapshotOf(const SnapshotGame& game) {
    TestMachine t;
    return TakeSnapshot(*t.m, game, 0);
}

TEST(SnapshotProblemText, TheReadersReasonsReadInThePlayersLanguage) {
    std::vector<uint8_t> cut = ASnapshotOf(kGame);
    cut.resize(cut.size() - 10);
    std::vector<uint8_t> flipped = ASnapshotOf(kGame);
    flipped.back() ^= 0x55;
    std::string missing;
    std::vector<uint8_t> ignored;
    EXPECT_FALSE(ReadSnapshotFile("/nonexistent-vomarin-dir/quick.snap", ignored, missing));
    struct Row {
        const char* name;
        std::string english;  // what the reader said
        const char* ja;
        const char* zh;
    };
    const Row rows[] = {
        {"garbage", ReasonFor({'n', 'o', 't', ' ', 'o', 'u', 'r', 's', 0, 0, 0, 0, 0, 0, 0, 0}),
         "このエンジンのスナップショットではありません", "不是本引擎的快照"},
        {"cut", ReasonFor(cut), "スナップショットが壊れています", "快照已损坏"},
        {"another_game", ReasonFor(ASnapshotOf({"ai", 0x1234})),
         "別のゲーム（ai）のスナップショットです", "这是另一个游戏（ai）的快照"},
        {"missing", missing,
         "スナップショット /nonexistent-vomarin-dir/quick.snap を読み込めません",
         "无法读取快照 /nonexistent-vomarin-dir/quick.snap"},
        {"none_yet", "there is no snapshot in slot 3 yet",
         "スロット 3にはまだスナップショットがありません", "存档位 3中还没有快照"},
    };
    for (const Row& r : rows) {
        ASSERT_FALSE(r.english.empty()) << r.name;
        EXPECT_EQ(SnapshotProblemText(UiLanguage::English, r.english), r.english) << r.name;
        EXPECT_EQ(SnapshotProblemText(UiLanguage::Japanese, r.english), r.ja)
            << r.name << ": " << r.english;
        EXPECT_EQ(SnapshotProblemText(UiLanguage::Chinese, r.english), r.zh)
            << r.name << ": " << r.english;
    }
    // A flipped byte of the body is found when the body is read.
    SnapshotParts parts;
    std::string error;
    EXPECT_FALSE(ReadSnapshot(flipped, 0, &kGame, parts, error, uint64_t(1) << 30));
    EXPECT_EQ(SnapshotProblemText(UiLanguage::Japanese, error), "スナップショットが壊れています")
        << error;
}

TEST(SnapshotProblemText, AReasonItDoesNotKnowStaysAsItIs) {
    EXPECT_EQ(SnapshotProblemText(UiLanguage::Japanese, "something new"), "something new");
}

}  // namespace
