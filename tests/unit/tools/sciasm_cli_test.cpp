// The sciasm program as build scripts and other tests call it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder and runs the built program through the shell. The tests see just
// what a build script would: exit code, printed text and files.
class SciasmProgram : public ::testing::Test {
protected:
    void SetUp() override {
        program_ = fs::path(VOMARIN_BUILD_DIR) / "sciasm";
        // GTEST_SKIP returns from SetUp at once, so dir_ is still empty when TearDown runs.
        if (!fs::exists(program_)) GTEST_SKIP() << "build the sciasm target first";
        // The test's name is part of the path, so tests of this fixture running side by side in
        // separate processes do not delete each other's files.
        dir_ = fs::temp_directory_path() /
               ("sciasm_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // Empty after a skipped SetUp, when there is no folder to remove.
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Runs sciasm with `args`; the exit code, with standard output and error in `output`.
    int Run(const std::string& args, std::string& output) {
        fs::path log = dir_ / "log.txt";
        // The order matters: standard output goes to the log first, then standard error follows it
        // there. The shell splits the line at spaces, so paths in `args` must hold none.
        std::string command = program_.string() + " " + args + " > " + log.string() + " 2>&1";
        int status = std::system(command.c_str());
        output = Read(log);
        // std::system returns a wait status, not the exit code; -1 stands for a shell that did not
        // exit normally and equals no code a test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path Write(const std::string& name, const std::string& text) {
        fs::path p = dir_ / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before the program reads it. Binary mode keeps the bytes as given.
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    // A file that cannot be opened reads as an empty string, so two missing files would compare
    // equal; the tests assert exit code 0 before they compare.
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path program_;
    fs::path dir_;
};

TEST_F(SciasmProgram, HelpDescribesEveryOption) {
    std::string out;
    ASSERT_EQ(Run("--help", out), 0);
    for (const char* option :
         {"-o FILE", "-d, --disassemble", "--codepage N", "--offsets", "--help"})
        EXPECT_NE(out.find(option), std::string::npos) << option << "\n" << out;
}

TEST_F(SciasmProgram, AssemblesAndDisassemblesFiles) {
    fs::path src =
        Write("game.asm", "top: Assign g1, 2\n    SetWindowTitle \"标题\"\n    Jump top\n");
    std::string out;
    ASSERT_EQ(Run(src.string() + " -o " + (dir_ / "game.bin").string(), out), 0) << out;
    ASSERT_EQ(
        Run("-d " + (dir_ / "game.bin").string() + " -o " + (dir_ / "back.asm").string(), out), 0)
        << out;
    ASSERT_EQ(Run((dir_ / "back.asm").string(), out), 0) << out;  // writes back.bin
    // The bytes must match although the second source has other label names than the first.
    EXPECT_EQ(Read(dir_ / "back.bin"), Read(dir_ / "game.bin"));
    EXPECT_NE(Read(dir_ / "back.asm").find("SetWindowTitle \"标题\""), std::string::npos);
}

TEST_F(SciasmProgram, FaultsExitWithOneAndWriteNothing) {
    fs::path src = Write("bad.asm", "Yield\nBogus 1\n");
    fs::path bin = dir_ / "bad.bin";
    std::string out;
    // The first line is valid and the second is not: one fault is enough to keep the output file
    // from being made.
    EXPECT_EQ(Run(src.string() + " -o " + bin.string(), out), 1);
    EXPECT_NE(out.find(src.string() + ":2: unknown opcode \"Bogus\""), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(bin));

    // Usage errors exit with 2, as in every tool; a file that cannot be read with 1.
    struct Case {
        std::string args;
        const char* message;
        int code;
    };
    // The source named here is the faulty one from above, which alone would exit with 1. A 2
    // therefore shows that the options were refused before any assembling.
    const Case cases[] = {
        {"", "no input file", 2},
        {"--codepage 1252 " + src.string(), "code page 1252 is not supported", 2},
        {"--bogus " + src.string(), "unknown option --bogus", 2},
        {(dir_ / "missing.asm").string(), "cannot read", 1},
        {src.string() + " -o", "-o needs a value", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args, out), c.code) << c.args;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.args << "\n" << out;
    }
}

TEST_F(SciasmProgram, ConvertsWithTheChosenCodePage) {
    fs::path src = Write("sjis.asm", "SetWindowTitle \"日本\"\n");
    std::string out;
    ASSERT_EQ(Run("--codepage 932 " + src.string() + " -o " + (dir_ / "s.bin").string(), out), 0)
        << out;
    // The length is given because the first byte is 0 and would otherwise end the string. The
    // bytes are opcode 0x0500, two Shift-JIS characters and the closing NUL.
    EXPECT_EQ(Read(dir_ / "s.bin"), std::string("\x00\x05\x93\xFA\x96\x7B\x00", 7));
    ASSERT_EQ(Run("-d --codepage 932 " + (dir_ / "s.bin").string(), out), 0);
    // Without -o the listing goes to standard output. Standard error lands in the same log, so
    // equality also shows that nothing else was printed.
    EXPECT_EQ(out, "    SetWindowTitle \"日本\"\n");
}

}  // namespace

// Without --codepage the code page is the one the engine would choose for the
// blocks: Japanese sources give Shift-JIS blocks, Chinese ones GBK, and the
// choice is said.
TEST_F(SciasmProgram, ChoosesTheCodePageAsTheEngineDoes) {
    const fs::path demo = fs::path(VOMARIN_SOURCE_DIR) / "demo";
    // `codepage` is what the program should choose, passed by hand in the second run; `said` is
    // how it announces that choice.
    struct Case {
        fs::path source;
        const char* codepage;
        const char* said;
    };
    for (const Case& c :
         {Case{demo / "ja" / "main.asm", "932", "code page 932 (Japanese, Shift-JIS)"},
          Case{demo / "main.asm", "936", "code page 936 (Chinese, GBK)"}}) {
        std::string out;
        ASSERT_EQ(Run(c.source.string() + " -o " + (dir_ / "chosen.bin").string(), out), 0) << out;
        EXPECT_NE(out.find(c.said), std::string::npos) << c.source << "\n" << out;
        ASSERT_EQ(Run("--codepage " + std::string(c.codepage) + " " + c.source.string() + " -o " +
                          (dir_ / "given.bin").string(),
                      out),
                  0)
            << out;
        EXPECT_EQ(out, "") << "a given code page is not said again";
        // Equal bytes show that the announced code page was also the one used.
        EXPECT_EQ(Read(dir_ / "chosen.bin"), Read(dir_ / "given.bin")) << c.source;
        ASSERT_EQ(
            Run("-d " + (dir_ / "chosen.bin").string() + " -o " + (dir_ / "back.asm").string(),
                out),
            0);
        // Disassembling has to find the code page from the block alone, without the source, and
        // reach the same answer.
        EXPECT_NE(out.find(c.said), std::string::npos) << out;
        ASSERT_EQ(Run("--codepage " + std::string(c.codepage) + " " + (dir_ / "back.asm").string() +
                          " -o " + (dir_ / "back.bin").string(),
                      out),
                  0)
            << out;
        EXPECT_EQ(Read(dir_ / "back.bin"), Read(dir_ / "given.bin")) << c.source;
    }
}
