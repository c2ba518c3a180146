// Whole archives through the project form: disassembled with every code
// address as a label, assembled back to the same bytes, and still right after
// an entry has grown.
#include "tools/lib/archive_project.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/tools/byte_dump.h"
#include "tools/lib/command_decoder.h"
#include "tools/lib/tpw_pack.h"
#include "vm/tpw.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Entries = std::vector<Bytes>;

// Three entries: the first script (block 0), a second script it loads into
// block 1 and reaches with every cross-block command, and a data entry.
const char* kEntry0 = R"(
        CheckVersion 0
        LoadDataBlock 1, 0, 1, g0
        LoadDataBlock 2, 0, 2, g0
        SetEventMask 0x100
        SetEventTrap on_click
        StartTaskAt 255, 255, worker
        StartTaskAt 255, 1, entry1:task
        StartTaskAt 255, 1, entry1:first
        SetTaskPosition 1, 1, entry1:moved
        CallBlock 1, entry1:sub
        JumpRandom 50, chance
chance: Call local
        CallTable 2, table
        CallTable g1, table
        LoopStart 2
        Yield
        LoopEnd
        JumpIfEqual g0, 0, a
a:      JumpIfNotEqual g0, 1, b
b:      JumpIfGreater g0, 2, c
c:      JumpIfLess g0, 3, d
d:      WaitTaskEnd 255
        AssignText s1, "已经结束"
        JumpIfEqual g0, 9, chain
        JumpBlock 1, entry1:far
chain:  ChainScript 0, 3, entry3:start, g0
on_click:
        ShowText 0, 0, "clicked"
        EndTask
worker: Wait 10
        Jump worker
local:  Return
one:    Return
two:    Return
three:  Return
table:  .dword one, two, three
        .byte 0xFF, 0xFF, 0xFF, 0xFF, 7
)";
const char* kEntry1 = R"(
first:  ShowText 0, 0, "entry one"
task:   EndTask
moved:  EndTask
sub:    ShowValueBox "sub", g0
        Return
far:    EndTask
)";
const char* kEntry3 = R"(
        Yield
start:  ChainScript 0, 0, entry0:again, g0
)";
const char* kEntry2 = R"(
        .dword 120, 7, 0x10000003
        .string "data that is never run"
)";

Entries Build(std::vector<std::string> sources, bool pack) {
    std::vector<ProjectFile> files;
    for (size_t i = 0; i < sources.size(); ++i)
        files.push_back({"entry" + std::to_string(i) + ".asm", sources[i], {}});
    // entry0 needs a label `again` for entry1's chain back.
    AssembledArchive built = AssembleProject(files, 936);
    EXPECT_TRUE(built.ok()) << (built.errors.empty() ? "" : built.errors[0]);
    if (pack)
        for (Bytes& e : built.entries) e = PackTpw(e);
    return built.entries;
}

std::vector<std::string> Sources() {
    std::string e0 = kEntry0;
    e0.replace(e0.find("        CheckVersion 0"), 0, "again:\n");
    return {e0, kEntry1, kEntry2, kEntry3};
}

Bytes Unpacked(const Bytes& stored) {
    std::optional<Bytes> b = UnpackTpw(stored);
    return b ? *b : stored;
}

TEST(ArchiveProject, ReassemblesByteForByte) {
    for (bool pack : {false, true}) {
        Entries entries = Build(Sources(), pack);
        ASSERT_EQ(entries.size(), 4u);
        DisassembledArchive project = DisassembleArchive(entries);
        ASSERT_EQ(project.files.size(), 4u);
        AssembledArchive back = AssembleProject(project.files, 936);
        ASSERT_TRUE(back.ok()) << back.errors[0] << "\n" << project.files[0].source;
        for (size_t i = 0; i < entries.size(); ++i)
            EXPECT_EQ(Dump(back.entries[i]), Dump(entries[i]))
                << "entry " << i << (pack ? " packed" : "") << "\n"
                << project.files[i].source;
        EXPECT_TRUE(back.notes.empty()) << back.notes[0];
    }
}

TEST(ArchiveProject, WritesEveryCodeAddressAsALabel) {
    DisassembledArchive project = DisassembleArchive(Build(Sources(), false));
    // The one guess: the length of the table read with an unknown index.
    for (const std::string& w : project.warnings)
        if (w.find("is taken to hold 3 entries") == std::string::npos)
            ADD_FAILURE() << "unexpected warning: " << w;
    const std::string& e0 = project.files[0].source;
    const std::string& e3 = project.files[3].source;
    struct Case {
        const std::string* source;
        const char* text;
    };
    for (const Case& c : std::initializer_list<Case>{
             {&e0, "StartTaskAt 255, 1, entry1:L_"},
             {&e0, "SetTaskPosition 1, 1, entry1:L_"},
             {&e0, "CallBlock 1, entry1:L_"},
             {&e0, "JumpBlock 1, entry1:L_"},
             {&e0, "StartTaskAt 255, 255, L_"},
             {&e0, "SetEventTrap L_"},
             {&e0, "JumpRandom 50, L_"},
             {&e0, "CallTable 2, L_"},
             {&e0, "CallTable g1, L_"},
             {&e0, "ChainScript 0, 3, entry3:L_0002, g0"},
             {&e0, ".dword L_"},
             {&e0, "AssignText s1, \"已经结束\""},
             {&e3, "ChainScript 0, 0, entry0:L_0000, g0"},
         })
        EXPECT_NE(c.source->find(c.text), std::string::npos) << c.text << "\n" << *c.source;
    // The table holds three offsets; the bytes after it are data.
    size_t table = e0.find(".dword L_");
    ASSERT_NE(table, std::string::npos);
    EXPECT_EQ(e0.find(".dword", e0.find(".dword", e0.find(".dword", table + 1) + 1) + 1),
              std::string::npos)
        << e0;
    EXPECT_NE(e0.find(".byte 0xFF, 0xFF, 0xFF, 0xFF, 0x07"), std::string::npos) << e0;
    // The data entry is data.
    EXPECT_EQ(project.files[2].source.find("    Assign"), std::string::npos)
        << project.files[2].source;
}

TEST(ArchiveProject, WarnsAboutNumbersItCannotProve) {
    struct Case {
        const char* line;
        const char* warning;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"Jump g5", "Jump at 0x0008: the target g5 is not a number"},
             {"JumpBlock 3, 0", "no script loads an entry into block 3"},
             {"CallBlock g2, 4", "are not both numbers"},
             {"SetTaskPosition 2, 255, 0", "block 255 keeps the moved task's block"},
             {"CallTable g1, 0",
              "CallTable at 0x0008: the table at 0x0000 does not start with a code"},
             {"Jump 5000", "lies beyond the end of entry 0"},
         }) {
        std::string source = std::string("CheckVersion 0\n    Yield\n    ") + c.line + "\n";
        DisassembledArchive project = DisassembleArchive(Build({source}, false));
        std::string all;
        for (const std::string& w : project.warnings) all += w + "\n";
        EXPECT_NE(all.find(c.warning), std::string::npos) << c.line << "\n" << all;
    }
}

// Growing an entry moves every label after the change, in its own entry and
// where other entries refer to it; the grown entry is packed again.
TEST(ArchiveProject, EditedEntryRelocatesReferencesFromOtherEntries) {
    Entries entries = Build(Sources(), true);
    DisassembledArchive project = DisassembleArchive(entries);
    std::string& e1 = project.files[1].source;
    size_t text = e1.find("\"entry one\"");
    ASSERT_NE(text, std::string::npos) << e1;
    e1.replace(text, 11, "\"entry one, twenty-two more here\"");  // 22 bytes more
    AssembledArchive back = AssembleProject(project.files, 936);
    ASSERT_TRUE(back.ok()) << back.errors[0];
    EXPECT_EQ(back.entries[2], entries[2]) << "the data entry changed";
    ASSERT_EQ(back.notes.size(), 2u);
    EXPECT_NE(back.notes[0].find("entry0.asm changed"), std::string::npos);
    EXPECT_NE(back.notes[1].find("entry1.asm changed"), std::string::npos);
    EXPECT_EQ(back.entries[3], entries[3]) << "entry 3 changed";

    Bytes before0 = Unpacked(entries[0]), before1 = Unpacked(entries[1]);
    Bytes after0 = Unpacked(back.entries[0]), after1 = Unpacked(back.entries[1]);
    ASSERT_EQ(after1.size(), before1.size() + 22);
    ASSERT_EQ(after0.size(), before0.size());
    // In entry 0 exactly the four offsets into entry 1 moved, each by 22.
    Bytes expected = before0;
    int moved = 0;
    for (uint32_t at = 0; at < before0.size();) {
        std::optional<DecodedCommand> c = DecodeCommand(before0, at);
        if (!c) break;
        const std::string_view name = c->info->name;
        size_t field = 0;
        if ((name == "StartTaskAt" || name == "SetTaskPosition") && c->pieces[1].word == 1)
            field = c->pieces[2].at;
        if (name == "CallBlock" || name == "JumpBlock") field = c->pieces[1].at;
        if (field && before0[field] != 0) {  // entry 1's first command stays at 0
            expected[field] = uint8_t(expected[field] + 22);
            ++moved;
        }
        if (name == "JumpBlock") break;  // the rest is not code in a straight line
        at += c->length;
    }
    EXPECT_EQ(moved, 4);
    EXPECT_EQ(Dump(after0), Dump(expected));
}

}  // namespace

namespace {

// A script that loads another entry over its own block goes on at that
// entry's offset 0, and the entry after the load is not reached.
TEST(ArchiveProject, LoadingOverTheRunningBlockStartsTheNewEntry) {
    Entries entries = Build(
        {"CheckVersion 0\n    LoadDataBlock 0, 0, 1, g0\n    .byte 0xAA\n", "Yield\n    Jump 0\n"},
        false);
    DisassembledArchive project = DisassembleArchive(entries);
    ASSERT_EQ(project.files.size(), 2u);
    EXPECT_NE(project.files[0].source.find(".byte 0xAA"), std::string::npos)
        << project.files[0].source;
    EXPECT_NE(project.files[1].source.find("L_0000:\n    Yield\n    Jump L_0000"),
              std::string::npos)
        << project.files[1].source;
    EXPECT_TRUE(project.warnings.empty()) << project.warnings[0];
}

}  // namespace
