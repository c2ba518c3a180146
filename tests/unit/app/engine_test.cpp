// The engine's front door as a backend drives it: every state built at once,
// the next deadline, a snapshot taken and restored through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "tests/support/test_machine.h"
#include "vm/command_table.h"

namespace {

uint16_t OpOf(std::string_view name) {
    const CommandInfo* c = FindCommand(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? c->opcode : 0xFFFF;
}

TEST(Engine, BuildsEveryStateAtOnce) {
    TestMachine t;
    Machine& m = *t.m;
    EXPECT_EQ(m.engine, t.engine.get());
    EXPECT_EQ(m.gfx, &t.engine->gfx);
    EXPECT_EQ(m.text, &t.engine->text);
    EXPECT_EQ(m.audio, &t.engine->audio);
    EXPECT_EQ(m.sys, &t.engine->sys);
    EXPECT_EQ(&App(m), &t.engine->app);
    for (size_t g = 0; g < m.groups.size(); ++g) EXPECT_NE(m.groups[g], nullptr) << g;
}

TEST(Engine, TheNextDeadlineIsTheEarliestWaitWithinTheLongestIdle) {
    struct Row {
        int32_t waitMs;
        uint32_t expected;
    };
    // The first turn after the deadline, and never more than the longest idle.
    const Row rows[] = {{40, 41}, {5000, Engine::kLongestIdleMs}, {0, 1}};
    for (const Row& row : rows) {
        TestMachine t;
        Script s;
        s.Op(OpOf("Wait")).Word(row.waitMs).Op(OpOf("EndAllTasks"));
        t.Load(s);
        ASSERT_TRUE(RunTurnsFrame(*t.m));
        EXPECT_EQ(t.engine->NextDeadlineMs(), row.expected) << row.waitMs;
    }
}

TEST(Engine, ASnapshotTakenRestoresThroughTheFrontDoor) {
    TestMachine t;
    Machine& m = *t.m;
    const SnapshotGame game{"game", 0};
    m.globals[3] = 7;
    m.strings[2].Set("before");
    const std::vector<uint8_t> file = t.engine->TakeSnapshot(game, 1234);
    ASSERT_FALSE(file.empty());
    m.globals[3] = 9;
    m.strings[2].Set("after");

    // Another game's snapshot is refused and leaves the state as it is.
    std::string error;
    EXPECT_FALSE(t.engine->RestoreSnapshot(file, {"other", 0}, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(m.globals[3], 9);

    error.clear();
    ASSERT_TRUE(t.engine->RestoreSnapshot(file, game, error)) << error;
    EXPECT_EQ(m.globals[3], 7);
    EXPECT_EQ(m.strings[2].View(), "before");
}

}  // namespace
