// The demo's script archive through the project form of sciasm, as a
// translator uses it: disassembled, reassembled byte for byte, and with every
// story text made longer or shorter still played to the same ending with the
// same event log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kDemoBuilt = fs::path(VOMARIN_BUILD_DIR) / "demo";
const fs::path kPlaythrough = fs::path(VOMARIN_SOURCE_DIR) / "demo" / "playthrough.txt";

void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Sciasm(const std::string& args, int expectCode, std::string* err = nullptr) {
    std::string out, e;
    int code = RunCommand(ShellQuote(BuildPath("sciasm")) + " " + args, &out, &e);
    EXPECT_EQ(code, expectCode) << args << "\n" << e;
    if (err) *err = e;
    return out;
}

// UTF-8 characters of a text, so a shortened text never ends in half a character.
std::vector<std::string> Characters(const std::string& s) {
    std::vector<std::string> chars;
    for (size_t i = 0; i < s.size();) {
        size_t n = 1;
        auto b = static_cast<unsigned char>(s[i]);
        if (b >= 0xF0)
            n = 4;
        else if (b >= 0xE0)
            n = 3;
        else if (b >= 0xC0)
            n = 2;
        chars.push_back(s.substr(i, n));
        i += n;
    }
    return chars;
}

TEST(ScriptProject, DemoArchiveComesBackByteForByte) {
    GameFolder game("script_project_same");
    const fs::path project = game.Path("project");
    std::string warnings;
    Sciasm("-d " + ShellQuote((kDemoBuilt / "scripts.arc").string()) + " --project " +
               ShellQuote(project.string()),
           0, &warnings);
    // The one line says the code page sciasm chose; nothing else is said.
    const std::string chosen =
        "sciasm: code page 936 (Chinese, GBK) chosen from the 62 texts of scripts.arc";
    ASSERT_EQ(warnings.rfind(chosen, 0), 0u) << warnings;
    warnings.erase(0, warnings.find('\n') + 1);
    EXPECT_EQ(warnings, "") << "the demo has no number the trace cannot prove";
    // The project records the archive it came from (64-bit FNV-1a of the
    // file: offset basis 0xCBF29CE484222325, prime 0x100000001B3).
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : ReadAll(kDemoBuilt / "scripts.arc")) h = (h ^ c) * 0x100000001B3ull;
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(h));
    EXPECT_EQ(ReadAll(project / "project.txt"),
              "# archive fnv1a64:" + std::string(hash) + "\nentry0.asm\n");
    EXPECT_TRUE(fs::exists(project / "entry0.tpw")) << "the demo's script entry is packed";
    Sciasm("--project " + ShellQuote(project.string()) + " -o " +
               ShellQuote(game.Path("again.arc").string()),
           0);
    EXPECT_EQ(ReadAll(game.Path("again.arc")), ReadAll(kDemoBuilt / "scripts.arc"));
}

TEST(ScriptProject, LongerAndShorterTextsPlayToTheSameEnding) {
    GameFolder original("script_project_original");
    CopyDemo(original);
    if (HasFatalFailure()) return;
    GameFolder edited("script_project_edited");
    CopyDemo(edited);
    if (HasFatalFailure()) return;

    const fs::path project = edited.Path("project");
    Sciasm("-d " + ShellQuote(edited.Path("scripts.arc").string()) + " --project " +
               ShellQuote(project.string()),
           0);
    // Every story line (s2, s3 of a message) grows or shrinks by its own amount.
    std::string source = ReadAll(project / "entry0.asm");
    const std::regex line(R"((AssignText s[23], ")([^"\\]*)("))");
    const int amounts[] = {6, -3, 1, -1, 10, 0, -2, 3};
    std::string out;
    size_t n = 0;
    auto begin = std::sregex_iterator(source.begin(), source.end(), line);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it, ++n) {
        const std::smatch& m = *it;
        std::vector<std::string> chars = Characters(m[2].str());
        int amount = amounts[n % std::size(amounts)];
        std::string text;
        if (amount >= 0) {
            text = m[2].str();
            for (int k = 0; k < amount; ++k) text += "啊";
        } else {
            size_t keep =
                chars.size() > size_t(-amount) + 4 ? chars.size() - size_t(-amount) : chars.size();
            for (size_t k = 0; k < keep; ++k) text += chars[k];
        }
        out += source.substr(last, size_t(m.position(0)) - last) + m[1].str() + text + m[3].str();
        last = size_t(m.position(0) + m.length(0));
    }
    out += source.substr(last);
    ASSERT_GE(n, 10u) << "the demo's story lines were not found in\n" << source;
    WriteAll(project / "entry0.asm", out);
    std::string notes;
    Sciasm("--project " + ShellQuote(project.string()) + " -o " +
               ShellQuote(edited.Path("scripts.arc").string()),
           0, &notes);
    EXPECT_NE(notes.find("entry0.asm changed"), std::string::npos) << notes;

    const std::string input = ReadAll(kPlaythrough);
    RunResult a = original.Run({}, input);
    RunResult b = edited.Run({"--texthook", edited.Path("texts.jsonl").string()}, input);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    ASSERT_EQ(b.exitCode, 0) << b.stderrText;
    // The same story, to the quit box: every event in the same frame.
    EXPECT_EQ(edited.ReadFile("events.jsonl"), original.ReadFile("events.jsonl"));
    // And the player read the new texts: the first story line six characters
    // longer, the second three shorter.
    std::string hook = edited.ReadFile("texts.jsonl");
    EXPECT_NE(hook.find("\"春天的傍晚，公园里飘着淡淡的花香。啊啊啊啊啊啊\""), std::string::npos)
        << hook;
    EXPECT_NE(hook.find("\"小明 坐在长椅上，等一\""), std::string::npos) << hook;
}

}  // namespace
