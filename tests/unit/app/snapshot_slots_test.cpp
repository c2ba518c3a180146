// The snapshot slots of a game in its data folder: their files, what a list
// shows of each (the header, the thumbnail decoded), a snapshot taken into a
// slot and restored from it, and the refusals that leave the machine as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/player/snapshot_slots.h"
#include "gfx/gfx_state.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

class SnapshotSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests run in parallel processes: one folder each.
        dir_ = fs::path(testing::TempDir()) /
               (std::string("snapshot_slots_") +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        slots_ = SnapshotSlots((dir_ / "data").string(), "demo");
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    TestMachine t_;
    SnapshotSlots slots_;
};

TEST_F(SnapshotSlotsTest, FilesOfTheSlots) {
    const std::string folder = (dir_ / "data").string() + "/";
    struct Row {
        int slot;
        std::string file;
    };
    for (const Row& r : {Row{kQuickSlot, folder + "quick.snap"}, Row{1, folder + "slot1.snap"},
                         Row{kNumberedSlotCount, folder + "slot9.snap"}, Row{-1, ""},
                         Row{kNumberedSlotCount + 1, ""}})
        EXPECT_EQ(slots_.FileOf(r.slot), r.file) << r.slot;
    EXPECT_EQ(SnapshotSlots().FileOf(kQuickSlot), "");
}

TEST_F(SnapshotSlotsTest, TakenSlotIsListedWithItsHeaderAndThumbnail) {
    GfxState& g = Gfx(*t_.m);
    g.slots.resize(1);
    g.slots[0].bitmap = std::make_unique<Bitmap>();
    g.slots[0].bitmap->CreateBlank(320, 240, false);
    // The bottom left corner red (rows are stored bottom-up; PixelAt counts from the top).
    for (int y = 238; y < 240; ++y)
        for (int x = 0; x < 2; ++x) g.slots[0].bitmap->PixelAt(x, y)[2] = 255;
    t_.clock.local = {2026, 12, 19, 1, 2, 3, 6};
    std::string error;
    ASSERT_TRUE(slots_.Take(*t_.m, 3, 4321, error)) << error;

    std::vector<SnapshotSlotInfo> all = slots_.List(*t_.m);
    ASSERT_EQ(all.size(), size_t(kNumberedSlotCount + 1));
    for (const SnapshotSlotInfo& info : all) {
        EXPECT_EQ(info.present, info.slot == 3) << info.slot;
        EXPECT_EQ(info.usable, info.slot == 3) << info.slot;
        EXPECT_TRUE(info.problem.empty()) << info.slot << ": " << info.problem;
    }
    const SnapshotSlotInfo& taken = all[3];
    EXPECT_EQ(taken.header.game, "demo");
    EXPECT_EQ(taken.header.elapsedMs, 4321u);
    EXPECT_EQ(taken.header.local.hour, 1);
    EXPECT_EQ(taken.header.local.second, 3);
    // 320 x 240 halved, rows top-down: red at the bottom left only.
    ASSERT_EQ(taken.thumbnail.width, 160);
    ASSERT_EQ(taken.thumbnail.height, 120);
    const uint8_t* bottomLeft = &taken.thumbnail.rgba[size_t(119 * 160) * 4];
    const uint8_t* topLeft = taken.thumbnail.rgba.data();
    EXPECT_EQ(bottomLeft[0], 255);
    EXPECT_EQ(bottomLeft[1], 0);
    EXPECT_EQ(bottomLeft[3], 255);
    EXPECT_EQ(topLeft[0], 0);
}

TEST_F(SnapshotSlotsTest, RestoreGivesBackTheMachineOfTheSlot) {
    t_.m->globals[5] = 17;
    std::string error;
    ASSERT_TRUE(slots_.Take(*t_.m, kQuickSlot, 10, error)) << error;
    t_.m->globals[5] = 99;
    ASSERT_TRUE(slots_.Restore(*t_.m, kQuickSlot, error)) << error;
    EXPECT_EQ(t_.m->globals[5], 17);
}

// Each refusal names its reason and leaves the machine as it was.
TEST_F(SnapshotSlotsTest, RefusalsLeaveTheMachineAlone) {
    std::string error;
    ASSERT_TRUE(slots_.Take(*t_.m, 1, 10, error)) << error;
    {
        std::ofstream cut(slots_.FileOf(1), std::ios::binary | std::ios::in | std::ios::out);
        cut.seekp(-10, std::ios::end);
        cut << "damage";
    }
    SnapshotSlots otherGame((dir_ / "data").string(), "other");
    SnapshotSlots noFolder;
    struct Row {
        const char* what;
        const SnapshotSlots& slots;
        int slot;
        const char* why;
    };
    t_.m->globals[5] = 99;
    for (const Row& r :
         {Row{"damaged", slots_, 1, "damaged"}, Row{"empty slot", slots_, 2, "cannot open"},
          Row{"another game", otherGame, 1, "another game"},
          Row{"out of range", slots_, 10, "no snapshot slot 10"},
          Row{"no folder", noFolder, kQuickSlot, "no data folder"}}) {
        error.clear();
        EXPECT_FALSE(r.slots.Restore(*t_.m, r.slot, error)) << r.what;
        EXPECT_NE(error.find(r.why), std::string::npos) << r.what << ": " << error;
        EXPECT_EQ(t_.m->globals[5], 99) << r.what;
    }
    // A folder that cannot be made: the slot is not written.
    std::ofstream(dir_ / "file") << "x";
    SnapshotSlots underFile((dir_ / "file" / "data").string(), "demo");
    EXPECT_FALSE(underFile.Take(*t_.m, 1, 10, error));
    EXPECT_NE(error.find("cannot be made"), std::string::npos) << error;
}

}  // namespace
