// The flow tracer follows what each block holds along the control flow: a
// block that holds entry 1 at one CallBlock and entry 2 at another resolves
// each call to its entry, a chained script runs in the block it replaces, and
// only where two paths truly meet with different entries is the offset left a
// number, with a warning naming both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// Two chapters loaded in turn into block 1 and called at offset 2 (after a
// Return that no path runs), then a third entry chained over block 0.
const char* kMain = R"(
        CreateBitmap 4, 640, 480, 1
        LoadDataBlock 1, 0, 1, g0
        CallBlock 1, 2
        LoadDataBlock 1, 0, 2, g0
        CallBlock 1, 2
        ChainScript 0, 3, 2, g0
)";
const char* kChapterOne = R"(
        Return
        ShowText 4, 0, "第一章的文字"
        Return
)";
const char* kChapterTwo = R"(
        Return
        ShowText 4, 0, "第二章的文字"
        AssignText s4, "第二章的选项"
        Return
)";
const char* kChained = R"(
        Return
        ShowText 4, 0, "接着的文字"
        EndAllTasks
)";

int Tool(const std::string& tool, const std::string& args, std::string* err) {
    return RunCommand(ShellQuote(BuildPath(tool)) + " " + args, nullptr, err);
}

TEST(FlowPerPoint, EachCallResolvesToTheEntryItsBlockHoldsThere) {
    GameFolder game("flow_per_point");
    game.AddScripts({kMain, kChapterOne, kChapterTwo, kChained});
    const std::string arc = game.Path("scripts.arc").string();
    const fs::path project = game.Path("project");
    std::string err;
    ASSERT_EQ(Tool("sciasm", "-d " + ShellQuote(arc) + " --project " + ShellQuote(project.string()),
                   &err),
              0)
        << err;
    EXPECT_EQ(err.find("warning"), std::string::npos) << err;
    const std::string main = ReadAll(project / "entry0.asm");
    for (const char* expected : {"CallBlock 1, entry1:L_0002", "CallBlock 1, entry2:L_0002",
                                 "ChainScript 0, 3, entry3:L_0002, g0"})
        EXPECT_NE(main.find(expected), std::string::npos) << expected << "\n" << main;
    for (const char* name : {"entry1.asm", "entry2.asm", "entry3.asm"}) {
        const std::string source = ReadAll(project / name);
        EXPECT_NE(source.find("L_0002:\n    ShowText 4, 0, \""), std::string::npos) << name << "\n"
                                                                                    << source;
        // Only the Return before it, which no path runs, stays data.
        EXPECT_EQ(source.find(".byte"), source.rfind(".byte")) << name << "\n" << source;
        EXPECT_LT(source.find(".byte"), source.find("L_0002:")) << name << "\n" << source;
    }
    // The sources give the archive back, byte for byte.
    ASSERT_EQ(Tool("sciasm",
                   "--project " + ShellQuote(project.string()) + " -o " +
                       ShellQuote(game.Path("again.arc").string()),
                   &err),
              0)
        << err;
    EXPECT_EQ(ReadAll(game.Path("again.arc")), ReadAll(arc));

    // Every text of every reached entry goes to the translator.
    ASSERT_EQ(Tool("scitext",
                   "export " + ShellQuote(game.Dir().string()) + " " +
                       ShellQuote(game.Path("t.pot").string()),
                   &err),
              0)
        << err;
    const std::string pot = ReadAll(game.Path("t.pot"));
    for (const char* expected :
         {"msgid \"第一章的文字\"", "msgid \"第二章的文字\"", "msgid \"第二章的选项\"",
          "msgid \"接着的文字\"", "#: entry1.asm:", "#: entry2.asm:", "#: entry3.asm:"})
        EXPECT_NE(pot.find(expected), std::string::npos) << expected << "\n" << pot;
}

// Two paths meet with block 1 holding entry 1 on one and entry 2 on the
// other: the call after them cannot be one label.
TEST(FlowPerPoint, WhereTwoPathsMeetWithDifferentEntriesBothAreNamed) {
    GameFolder game("flow_per_point_meet");
    game.AddScripts({R"(
        CreateBitmap 4, 640, 480, 1
        JumpIfEqual g1, 0, other
        LoadDataBlock 1, 0, 1, g0
        Jump call
other:
        LoadDataBlock 1, 0, 2, g0
call:
        CallBlock 1, 2
        EndAllTasks
)",
                     kChapterOne, kChapterTwo});
    const fs::path project = game.Path("project");
    std::string err;
    ASSERT_EQ(Tool("sciasm",
                   "-d " + ShellQuote(game.Path("scripts.arc").string()) + " --project " +
                       ShellQuote(project.string()),
                   &err),
              0)
        << err;
    EXPECT_NE(err.find("CallBlock at 0x"), std::string::npos) << err;
    EXPECT_NE(err.find("names code of entry 1 on one path and of entry 2 on another: kept as a "
                       "number"),
              std::string::npos)
        << err;
    // Both chapters are still traced as code.
    for (const char* name : {"entry1.asm", "entry2.asm"})
        EXPECT_NE(ReadAll(project / name).find("\n    ShowText 4, 0, \""), std::string::npos)
            << name;
    ASSERT_EQ(Tool("sciasm",
                   "--project " + ShellQuote(project.string()) + " -o " +
                       ShellQuote(game.Path("again.arc").string()),
                   &err),
              0)
        << err;
    EXPECT_EQ(ReadAll(game.Path("again.arc")), ReadAll(game.Path("scripts.arc")));
}

}  // namespace
