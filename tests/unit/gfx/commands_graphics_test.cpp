/*
 * Runs short command scripts on a small machine and checks the graphics state, globals and message
 * boxes they leave behind. CommandTest::Run ends the script, loads it and runs it for a number of
 * frames; the state stays between calls, so later scripts in a test build on earlier ones.
 * Commands that give a result write it to a global named by an operand. The wipe tests load their
 * scripts themselves because they look at the task between frames, and the image tests add a
 * handler for group 7 and an archive on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

#include "tests/unit/gfx/gfx_fixture.h"
#include "tools/lib/archive_writer.h"
#include "vm/engine_texts.h"

namespace {

constexpr uint16_t kEndTask = 0x0001;

// Runs the commands as task 0 for one frame (the commands that yield end it).
struct CommandTest : ::testing::Test {
    // The machine must be declared first, since the two references below are bound to its parts.
    // Its screen is 64 x 48, the size that the view tests clamp to.
    GfxMachine gm{64, 48, 8};
    Machine& m = *gm.m;
    GfxState& g = gm.G();
    void Run(Script s, int frames = 1) {
        // The script is a copy, so adding the end command doesn't change the caller's. Without it
        // the task would run on past the last command.
        s.Op(kEndTask);
        gm.Load(s);
        gm.Run(frames);
    }
};

TEST_F(CommandTest, LayersAndVisibility) {
    Run(Script().Op(0x0300).Word(255));
    EXPECT_EQ(g.layerCount, 7);
    SetLayerVisible(m, 2, 1);
    Run(Script().Op(0x0301).Word(2).Word(256));
    EXPECT_EQ(g.slots[2].visible, 0);  // low 8 bits are 0
    // Visibility is stored as 0 or 1, so 3 turns into 1.
    Run(Script().Op(0x0301).Word(2).Word(3));
    EXPECT_EQ(g.slots[2].visible, 1);
}

TEST_F(CommandTest, CreateBitmapUsesTheLowBitsOfTheMaskFlag) {
    // The low 16 bits of 65536 are all 0, so the operand means no mask although it isn't zero as a
    // whole.
    Run(Script().Op(0x0305).Word(1).Word(6).Word(4).Word(65536));
    ASSERT_NE(g.SlotBitmap(1), nullptr);
    EXPECT_FALSE(g.SlotBitmap(1)->HasMask());
    Run(Script().Op(0x0305).Word(1).Word(6).Word(4).Word(1));
    EXPECT_TRUE(g.SlotBitmap(1)->HasMask());
    Run(Script().Op(0x0306).Word(1));
    EXPECT_EQ(g.SlotBitmap(1), nullptr);
}

TEST_F(CommandTest, GetBitmapSize) {
    // Starting from 99 shows that the command itself writes the zeros for an empty slot.
    m.globals[0] = m.globals[1] = 99;
    Run(Script().Op(0x0302).Word(3).Word(GlobalOperand(0)).Word(GlobalOperand(1)));
    EXPECT_EQ(m.globals[0], 0);
    EXPECT_EQ(m.globals[1], 0);
    gm.Make(3, 20, 10);
    SetSlotLogicalSize(m, 3, 1000, 7);
    Run(Script().Op(0x0302).Word(3).Word(GlobalOperand(0)).Word(GlobalOperand(1)));
    // The logical width of 1000 was limited to the bitmap's 20, while 7 fits into the height and
    // is kept.
    EXPECT_EQ(m.globals[0], 20);
    EXPECT_EQ(m.globals[1], 7);
    // The last operand is a plain number and not a global, so there is nowhere to store the height
    // and the command fails.
    Run(Script().Op(0x0302).Word(3).Word(GlobalOperand(0)).Word(5));
    EXPECT_EQ(m.errorFlag, 2);  // ErrorCode 4
    ASSERT_FALSE(gm.boxes.shown.empty());
    EXPECT_NE(gm.boxes.shown.back().text.find(texts::kErrorMessages[4]), std::string::npos);
}

TEST_F(CommandTest, ViewArea) {
    // A height of 0 means the rest of the screen below y = 5, which is 43 rows.
    Run(Script().Op(0x0303).Word(10).Word(5).Word(20).Word(0));
    EXPECT_EQ(g.display->view.x, 10);
    EXPECT_EQ(g.display->view.height, 48 - 5);
    Run(Script().Op(0x0304));
    EXPECT_EQ(g.display->view.x, 0);
    EXPECT_EQ(g.display->view.width, 64);
}

TEST_F(CommandTest, ColourOrders) {
    Bitmap& b = gm.Make(1, 4, 4, true);
    Run(Script()
            .Op(0x0315)
            .Word(1)
            .Word(255)
            .Word(0)
            .Word(0)
            .Word(9)
            .Op(0x0308)
            .Word(1)
            .Word(1)
            .Word(2)
            .Word(3)
            .Op(0x0307)
            .Word(1)
            .Word(256 + 1)
            .Op(0x0326)
            .Word(1)
            .Word(1)
            .Word(2)
            .Word(3)
            .Word(4)
            .Word(5)
            .Word(6)
            .Op(0x0325)
            .Word(1)
            .Word(1)
            .Op(0x0327)
            .Word(1)
            .Word(-5));
    // Pixels are stored blue first. The fill takes red, green, blue, so 255, 0, 0 ends up as 0, 0,
    // 255.
    EXPECT_EQ(PixelOf(b, 3, 3), (Px{0, 0, 255}));
    EXPECT_EQ(*b.MaskAt(3, 3), 9);
    // Unlike the fill, the key colour is stored in the order of its operands. The replacement
    // colours below are reversed again, so 1, 2, 3 becomes 3, 2, 1.
    EXPECT_EQ(b.keyColor, (Px{1, 2, 3}));
    // The operand was 257; the flag is stored as 1.
    EXPECT_EQ(b.keyEnabled, 1);
    EXPECT_EQ(b.replaceFrom, (Px{3, 2, 1}));
    EXPECT_EQ(b.replaceTo, (Px{6, 5, 4}));
    EXPECT_EQ(b.replaceEnabled, 1);
    // A negative level is stored as given, without clamping.
    EXPECT_EQ(b.opacityLevel, -5);
}

TEST_F(CommandTest, FillRectDrawAndCopy) {
    Bitmap& dst = gm.Make(1, 8, 8);
    Bitmap& src = gm.Make(2, 8, 8);
    FillPattern(src);
    Run(Script()
            .Op(0x0318)
            .Word(1)
            .Word(6)
            .Word(6)
            .Word(0)
            .Word(0)
            .Word(0)
            .Word(255)
            .Word(0)
            .Word(0)
            .Op(0x0324)
            .Word(1)
            .Word(2)
            .Word(0)
            .Word(0)
            .Word(1)
            .Word(1)
            .Word(2)
            .Word(2)
            .Op(0x0323)
            .Word(1)
            .Word(2)
            .Word(-1)
            .Word(4)
            .Word(0)
            .Word(0)
            .Word(2)
            .Word(1));
    // The fill starts at (6, 6) with width and height 0, which stands for everything up to the
    // edges. It therefore covers (7, 7) and leaves (5, 5) black.
    EXPECT_EQ(PixelOf(dst, 7, 7), (Px{0, 255, 0}));
    EXPECT_EQ(PixelOf(dst, 5, 5), (Px{0, 0, 0}));
    // The 2 x 2 draw goes from (1, 1) in the source to (0, 0), so the pixel at (1, 1) comes from
    // (2, 2).
    EXPECT_EQ(PixelOf(dst, 1, 1), Pattern(2, 2));
    // The draw at x = -1 loses its left column, and the source moves along with the clipping:
    // column 0 shows source pixel (1, 0).
    EXPECT_EQ(PixelOf(dst, 0, 4), Pattern(1, 0));
    Run(Script().Op(0x0328).Word(1).Word(2));
    EXPECT_EQ(PixelOf(dst, 7, 7), Pattern(7, 7));
}

TEST_F(CommandTest, UnknownOpcodeIsACommandError) {
    Run(Script().Op(0x0309));
    EXPECT_EQ(m.errorFlag, 2);
    ASSERT_FALSE(gm.boxes.shown.empty());
    EXPECT_NE(gm.boxes.shown.back().text.find(texts::kErrorMessages[0]), std::string::npos);
}

TEST_F(CommandTest, StartWipeWaitsUntilTheWipeEnds) {
    Bitmap& dst = gm.Make(1, 8, 8);
    Bitmap& src = gm.Make(2, 8, 8);
    FillAll(src, {5, 6, 7});
    Script s;
    s.Op(0x0353).Word(1).Word(0);
    s.Op(0x0350).Word(1).Word(2).Word(1).Word(0).Word(0).Word(0).Word(0).Word(8).Word(8);
    s.Op(0x0100).Word(GlobalOperand(0)).Word(1);  // Assign: runs only after the wipe
    s.Op(kEndTask);
    gm.Load(s);
    gm.Run(1);
    EXPECT_EQ(m.tasks[0].state, kTransition);
    // After 8 frames the task is still waiting and the assignment hasn't run. Within the next two
    // the wipe ends and the task goes on, so the global serves as a marker of how far the script
    // has got.
    gm.Run(7);
    EXPECT_EQ(m.globals[0], 0);
    gm.Run(2);
    EXPECT_EQ(m.globals[0], 1);
    EXPECT_EQ(PixelOf(dst, 7, 7), (Px{5, 6, 7}));
}

TEST_F(CommandTest, RefusedWipeStillWaitsOneTurn) {
    Script s;
    // No bitmap was made in slot 4, so the wipe can't start. The task still enters the waiting
    // state in frame 1, returns to running in frame 2 and executes the assignment in frame 3.
    s.Op(0x0352).Word(4).Word(0).Word(0).Word(0).Word(4).Word(4).Word(1).Word(2).Word(3).Word(0);
    s.Op(0x0100).Word(GlobalOperand(0)).Word(1);
    s.Op(kEndTask);
    gm.Load(s);
    gm.Run(1);
    EXPECT_EQ(m.tasks[0].state, kTransition);
    gm.Run(1);
    EXPECT_EQ(m.tasks[0].state, kRunning);
    gm.Run(1);
    EXPECT_EQ(m.globals[0], 1);
}

TEST_F(CommandTest, SetWipeSpeedOnAnEmptySlotGoesOn) {
    // No bitmap was made in slot 3. The command shows an error box but doesn't stop the task, so
    // the assignment runs in the same frame.
    Run(Script().Op(0x0353).Word(3).Word(10).Op(0x0100).Word(GlobalOperand(0)).Word(1));
    ASSERT_EQ(gm.boxes.shown.size(), 1u);
    EXPECT_EQ(gm.boxes.shown[0].caption, "Error");
    EXPECT_EQ(m.globals[0], 1);
}

TEST_F(CommandTest, SlotGeometry) {
    gm.Make(1, 100, 100);
    Run(Script()
            .Op(0x0380)
            .Word(1)
            .Word(-5)
            .Word(3)
            .Op(0x0381)
            .Word(1)
            .Word(800)
            .Word(20)
            .Op(0x0383)
            .Word(1)
            .Word(1000)
            .Word(10));
    // This command takes a negative origin as it is. The view is limited to the screen, 800 to 64,
    // and the logical size to the bitmap, 1000 to 100.
    EXPECT_EQ(g.slots[1].srcX, -5);
    EXPECT_EQ(g.slots[1].viewWidth, 64);
    EXPECT_EQ(g.slots[1].viewHeight, 20);
    EXPECT_EQ(g.slots[1].logicalWidth, 100);
    EXPECT_EQ(g.slots[1].logicalHeight, 10);
    // Columns of this bitmap run from 0 to 99, so 100 is the first x that this command refuses,
    // and the old origin stays.
    Run(Script().Op(0x0382).Word(1).Word(100).Word(0));
    EXPECT_EQ(g.slots[1].srcX, -5);  // x at the width is refused
}

// The image commands of group 7.
struct ImageCommandTest : CommandTest {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("vomarin_gfxcmd_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        m.baseDirectory = dir.string() + "/";
        Bitmap b;
        b.CreateBlank(3, 2, false);
        // A 3 x 2 BMP: 54 header bytes, rows of 9 bytes padded to 12.
        std::vector<uint8_t> bmp(54 + 24, 0);
        bmp[0] = 'B';
        bmp[1] = 'M';
        // The whole file is 78 bytes, so one byte is enough for the size. The pixel offset at byte
        // 10 stays 0, so the load test relies on pixels being read from right behind the headers.
        bmp[2] = uint8_t(bmp.size());
        bmp[14] = 40;
        bmp[18] = 3;
        bmp[22] = 2;
        bmp[26] = 1;
        bmp[28] = 24;
        // The first stored row is the bottom one, so this byte is expected at (0, 1) after
        // loading.
        bmp[54] = 77;  // bottom-left pixel's blue byte
        std::string error;
        ASSERT_TRUE(WriteArchive((dir / "pics.arc").string(), {bmp}, error)) << error;
        // The handler gets the low byte of the opcode: 0x0702 reaches group 7 with 0x02. Other low
        // bytes are command errors.
        m.groups[7] = [](Machine& mm, uint8_t low) -> CommandResult {
            switch (low) {
                case 0x00:
                    return OpenImageArchive(mm);
                case 0x02:
                    return LoadImage(mm);
                case 0x03:
                    return CreateImage(mm);
                default:
                    return kCommandError;
            }
        };
    }
    // Best effort: on Windows the machine, alive until after TearDown, still
    // holds the folder open.
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST_F(ImageCommandTest, OpenAndLoad) {
    // A command writes 0 on success and 1 on failure, so starting from 5 shows that it wrote a
    // result at all.
    m.globals[0] = m.globals[1] = 5;
    Run(Script()
            .Op(0x0700)
            .Word(1)
            .Word(GlobalOperand(0))
            .Str("pics.arc")
            .Op(0x0702)
            .Word(3)
            .Word(1)
            .Word(0)
            .Word(GlobalOperand(1)),
        2);
    EXPECT_NE(m.errorFlag, 2);
    EXPECT_EQ(m.globals[0], 0);
    EXPECT_EQ(m.globals[1], 0);
    ASSERT_NE(g.SlotBitmap(3), nullptr);
    EXPECT_EQ(g.SlotBitmap(3)->width, 3);
    EXPECT_EQ(PixelOf(*g.SlotBitmap(3), 0, 1)[0], 77);
}

TEST_F(ImageCommandTest, Failures) {
    struct Case {
        const char* name;
        Script script;
        // Index of the message that the box has to contain.
        int error;
    };
    std::vector<Case> cases;
    cases.push_back({"missing archive file",
                     Script().Op(0x0700).Word(0).Word(GlobalOperand(0)).Str("none.arc"), 6});
    cases.push_back({"archive slot beyond the table",
                     Script().Op(0x0700).Word(2).Word(GlobalOperand(0)).Str("pics.arc"), 6});
    // Nothing has been opened in this case's machine, so archive 0 is still closed.
    cases.push_back({"entry of a closed archive",
                     Script().Op(0x0702).Word(1).Word(0).Word(0).Word(GlobalOperand(0)), 6});
    // Bitmap slots run from 0 to 7, which makes 8 the first number to be refused.
    cases.push_back({"bitmap slot beyond the table",
                     Script().Op(0x0703).Word(8).Word(4).Word(4).Word(0).Word(GlobalOperand(0)),
                     8});
    for (Case& k : cases) {
        // A new machine for each case, because the error flag and boxes of the last one would
        // otherwise satisfy the checks. SetUp prepared only the fixture's machine, so the folder
        // and the group 7 handler are copied over.
        GfxMachine fresh{64, 48, 8};
        fresh.m->baseDirectory = m.baseDirectory;
        fresh.m->groups[7] = m.groups[7];
        fresh.m->globals[0] = 5;
        k.script.Op(kEndTask);
        fresh.Load(k.script);
        fresh.Run(1);
        EXPECT_EQ(fresh.m->globals[0], 1) << k.name;
        EXPECT_EQ(fresh.m->errorFlag, 2) << k.name;
        ASSERT_FALSE(fresh.boxes.shown.empty()) << k.name;
        EXPECT_NE(fresh.boxes.shown.back().text.find(texts::kErrorMessages[k.error]),
                  std::string::npos)
            << k.name;
    }
}

TEST_F(ImageCommandTest, CreateImage) {
    m.globals[0] = 5;
    Run(Script().Op(0x0703).Word(2).Word(7).Word(3).Word(1).Word(GlobalOperand(0)));
    EXPECT_EQ(m.globals[0], 0);
    ASSERT_NE(g.SlotBitmap(2), nullptr);
    EXPECT_TRUE(g.SlotBitmap(2)->HasMask());
    // Creating the image also sets the slot's logical size, here to the new width of 7.
    EXPECT_EQ(GetSlotLogicalWidth(m, 2), 7);
}

}  // namespace
