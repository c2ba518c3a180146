/*
 * Checks the group 9 script commands: registry keys and values, full screen and centering, date,
 * time and the stopwatch. The fixture joins a test machine to a SettingsFileStore in a temporary
 * folder and to a log that keeps its events. Tests build a command as bytes, pass it to Exec, and
 * then look at the returned step, the machine's variables and the store itself. Registry commands
 * work on the key chosen by the last 0x0901, so most tests call Select first, and the selection
 * lasts from one Exec to the next.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/command_dispatch.h"
#include "engine/settings_file_store.h"
#include "gfx/display.h"
#include "platform/headless/headless_screen.h"
#include "platform/win32_ids.h"
#include "sys/sys_commands.h"
#include "sys/sys_state.h"
#include "tests/support/test_machine.h"

namespace {

namespace fs = std::filesystem;
using namespace win32;

// Keeps the events in order, with just the "key" and "name" fields and only when they hold a
// std::string; an absent field stays empty. The text is copied because the views passed to Record
// need not outlive the call.
class RecordingLog final : public EventLog {
public:
    struct Event {
        std::string ev, key, name;
    };
    std::vector<Event> events;
    void Record(std::string_view ev, std::initializer_list<EventField> fields) override {
        Event e{std::string(ev), {}, {}};
        for (const EventField& f : fields) {
            if (const auto* s = std::get_if<std::string>(&f.value)) {
                if (f.key == "key") e.key = *s;
                if (f.key == "name") e.name = *s;
            }
        }
        events.push_back(e);
    }
};

constexpr const char* kGame = "Software\\Ovra\\Game";

class RegistryCommands : public ::testing::Test {
protected:
    RegistryCommands() {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and it creates the
        // folder under the name it finds.
        std::string pattern = (fs::temp_directory_path() / "vomarin-registry-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        store = std::make_unique<SettingsFileStore>(dir + "/game.settings");
        tm.platform.settings = store.get();
        tm.platform.log = &log;
        InstallCommands(m);
    }
    ~RegistryCommands() override { fs::remove_all(dir); }

    // Runs one command as the interpreter would: the operand pointer after the
    // opcode, the end of its block, the group's dispatcher.
    CommandStep Exec(const Script& s) {
        // The operand pointer set below points into this buffer, so the bytes live in a member and
        // stay valid after Exec returns, until the next Exec replaces them.
        code = s.bytes;
        m.BeginOperands(code.data() + 2, code.data() + code.size());
        uint16_t op = uint16_t(code[0] | code[1] << 8);
        // Shows that InstallCommands put the right dispatcher in the group's slot, so a wrong
        // table entry is reported here and not only as an odd result.
        EXPECT_EQ(m.groups[op >> 8], DispatchRegistry);
        return StepCommand(m, op);
    }
    void Select(std::string_view subkey) { Exec(Script().Op(0x0901).Str(subkey)); }

    // Stores the bytes exactly as given. No terminator is added, so a caller that wants one passes
    // it, and the tests can also store strings without one. The ASSERT leaves only this helper on
    // failure; the calling test goes on.
    void SetString(std::string_view key, std::string_view name, std::string_view bytes) {
        ASSERT_EQ(store->SetValue(key, name, REG_SZ, reinterpret_cast<const uint8_t*>(bytes.data()),
                                  uint32_t(bytes.size())),
                  ERROR_SUCCESS);
    }
    // Gives the raw stored bytes, terminator included, or "(none)" for any failed query. On
    // failure the caller's type is left as it was.
    std::string Stored(std::string_view key, std::string_view name, uint32_t* type = nullptr) {
        uint8_t buf[512];
        uint32_t t = 0, size = 0;
        if (store->QueryValue(key, name, t, buf, sizeof buf, size) != ERROR_SUCCESS)
            return "(none)";
        if (type) *type = t;
        return std::string(reinterpret_cast<char*>(buf), size);
    }
    // Replaces whatever the slot held, so a reference from an earlier call for the same slot is
    // dead afterwards.
    DataBlock& MakeBlock(uint8_t slot, uint32_t size, uint8_t fill) {
        m.blocks[slot] = std::make_unique<PackedBlock>();
        m.blocks[slot]->bytes.assign(size, fill);
        return *m.blocks[slot];
    }

    // Must stay ahead of m, which is bound to tm's machine when the fixture is built.
    TestMachine tm;
    Machine& m = *tm.m;
    RecordingLog log;
    std::string dir;
    std::unique_ptr<SettingsFileStore> store;
    std::vector<uint8_t> code;
};

// The result counts operand bytes without the opcode: a string takes its length plus one, a word
// takes four. "ab" and three words give 3 + 12 = 15.
TEST_F(RegistryCommands, EachCommandAdvancesPastItsOperandsAndOnlyTheDisplayOnesYield) {
    struct Row {
        const char* what;
        Script script;
        CommandStep result;
    };
    const Operand g0 = GlobalOperand(0), s0 = StringOperand(0);
    // The rows run in order on one machine. The first selects a key for the registry rows after
    // it, and StartStopwatch comes before the rows that read it. Waiting for -1 is over at once,
    // so that row gives 4 and not kRerunStep.
    const Row rows[] = {
        {"SelectRegistryKey", Script().Op(0x0901).Str("Game"), 5},
        {"ReadRegistryDefault", Script().Op(0x0910).Word(g0), 4},
        {"ReadRegistryString", Script().Op(0x0911).Str("abc").Word(g0), 8},
        {"ReadRegistryNumber", Script().Op(0x0912).Str("abc").Word(g0), 8},
        {"ReadRegistryBinary", Script().Op(0x0913).Str("ab").Word(1).Word(0).Word(4), 15},
        {"WriteRegistryDefault", Script().Op(0x0920).Word(s0), 4},
        {"WriteRegistryString", Script().Op(0x0921).Str("abc").Word(s0), 8},
        {"WriteRegistryNumber", Script().Op(0x0922).Str("abc").Word(5), 8},
        {"WriteRegistryBinary", Script().Op(0x0923).Str("ab").Word(1).Word(0).Word(4), 15},
        {"DeleteRegistrySubkey", Script().Op(0x0930).Str("abc"), 4},
        {"CountRegistrySubkeys", Script().Op(0x0931).Word(g0), 4},
        {"GetFullScreen", Script().Op(0x0982).Word(g0), 4},
        {"ChangeFullScreen", Script().Op(0x0983).Word(0), AdvanceYield(4)},
        {"CenterWindow", Script().Op(0x0984), AdvanceYield(0)},
        {"GetDate", Script().Op(0x09B0).Word(g0).Word(g0).Word(g0), 12},
        {"GetTime", Script().Op(0x09B5).Word(g0).Word(g0).Word(g0), 12},
        {"StartStopwatch", Script().Op(0x09B6), 0},
        {"ReadStopwatch", Script().Op(0x09B7).Word(g0), 4},
        {"WaitStopwatch", Script().Op(0x09B8).Word(-1), 4},
        {"not a group-9 command", Script().Op(0x09FF), kErrorStep},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Exec(r.script), r.result) << r.what;
        EXPECT_FALSE(m.operandOverrun) << r.what;
        EXPECT_EQ(m.errorFlag, 0) << r.what;
    }
}

TEST_F(RegistryCommands, BeforeAnyKeyIsSelectedNothingIsReadOrWritten) {
    ASSERT_EQ(store->CreateKey("Victim"), ERROR_SUCCESS);
    // Bait at the top of the store, like the key "Victim": a command that took "nothing selected"
    // for the root key would overwrite this value or delete that key.
    SetString("", "name", std::string("root\0", 5));
    m.strings[0].Set("text");
    m.globals[0] = 77;
    m.globals[1] = 77;
    m.strings[1].Set("kept");
    Exec(Script().Op(0x0921).Str("name").Word(StringOperand(0)));
    Exec(Script().Op(0x0922).Str("n").Word(5));
    Exec(Script().Op(0x0920).Word(StringOperand(0)));
    Exec(Script().Op(0x0912).Str("name").Word(GlobalOperand(0)));
    Exec(Script().Op(0x0911).Str("name").Word(StringOperand(1)));
    Exec(Script().Op(0x0931).Word(GlobalOperand(1)));
    Exec(Script().Op(0x0930).Str("Victim"));
    EXPECT_EQ(m.globals[0], 0);   // a failed number read gives 0
    EXPECT_EQ(m.globals[1], -1);  // nothing selected counts as a failure
    // A failed string read leaves its target alone, unlike the failed number read above, which
    // stores 0.
    EXPECT_EQ(m.strings[1].View(), "kept");
    EXPECT_TRUE(store->KeyExists("Victim"));
    EXPECT_FALSE(store->KeyExists("Software"));
    EXPECT_EQ(Stored("", "name"), std::string("root\0", 5));
    // Refused writes and deletes must not be logged either.
    EXPECT_TRUE(log.events.empty());
}

TEST_F(RegistryCommands, ValuesWrittenByScriptsReadBackWithTheirTypes) {
    Select("Game");
    m.strings[0].Set("Hello");
    m.strings[1].Set("Default text");
    Exec(Script().Op(0x0921).Str("Name").Word(StringOperand(0)));
    Exec(Script().Op(0x0922).Str("Score").Word(-42));
    Exec(Script().Op(0x0920).Word(StringOperand(1)));
    uint32_t type = 0;
    // The script's string is stored with its terminator, so "Hello" takes six bytes.
    EXPECT_EQ(Stored(kGame, "Name", &type), std::string("Hello\0", 6));
    EXPECT_EQ(type, REG_SZ);
    // -42 is 0xFFFFFFD6, stored low byte first.
    EXPECT_EQ(Stored(kGame, "Score", &type), std::string("\xd6\xff\xff\xff", 4));
    EXPECT_EQ(type, REG_DWORD);
    // The default value of a key is the value with the empty name.
    EXPECT_EQ(Stored(kGame, "", &type), std::string("Default text\0", 13));
    EXPECT_EQ(type, REG_SZ);

    // Read back in another letter case than written, since value names match without regard to
    // case.
    Exec(Script().Op(0x0911).Str("NAME").Word(StringOperand(2)));
    Exec(Script().Op(0x0912).Str("score").Word(TaskOperand(3)));
    Exec(Script().Op(0x0910).Word(StringOperand(3)));
    EXPECT_EQ(m.strings[2].View(), "Hello");
    EXPECT_EQ(m.Current().vars[3], -42);
    EXPECT_EQ(m.strings[3].View(), "Default text");

    // One event for each of the three writes; neither the selection nor the reads add any. The
    // default value is logged with an empty name.
    ASSERT_EQ(log.events.size(), 3u);
    EXPECT_EQ(log.events[0].ev, "registry_write");
    EXPECT_EQ(log.events[0].key, kGame);
    EXPECT_EQ(log.events[0].name, "Name");
    EXPECT_EQ(log.events[2].name, "");
}

TEST_F(RegistryCommands, AStringReadIntoANumberVariableIsItsAtoiInSixteenBits) {
    Select("Game");
    struct Row {
        const char* text;
        int32_t number;
    };
    // The low 16 bits are kept without a sign: 70000 - 65536 = 4464, and -1 becomes 65535. Text
    // without a leading number gives 0.
    for (auto [text, number] : std::initializer_list<Row>{
             {"70000", 4464}, {"-1", 65535}, {"  12abc", 12}, {"abc", 0}, {"", 0}}) {
        SetString(kGame, "v", std::string(text) + '\0');
        m.globals[4] = 99;
        Exec(Script().Op(0x0911).Str("v").Word(GlobalOperand(4)));
        EXPECT_EQ(m.globals[4], number) << text;
    }
}

TEST_F(RegistryCommands, AStringOfAFullBufferWithoutTerminatorStaysInTheBuffer) {
    Select("Game");
    // 256 bytes fill the read buffer exactly and leave no room for a terminator, so the length has
    // to come from the stored size. One byte more is refused, not cut short.
    SetString(kGame, "full", std::string(256, 'x'));
    SetString(kGame, "over", std::string(257, 'y'));
    Exec(Script().Op(0x0911).Str("full").Word(StringOperand(0)));
    EXPECT_EQ(m.strings[0].View(), std::string(256, 'x'));
    // More than the buffer holds: the read fails and the target is kept.
    m.strings[1].Set("kept");
    m.globals[1] = 5;
    Exec(Script().Op(0x0911).Str("over").Word(StringOperand(1)));
    Exec(Script().Op(0x0912).Str("over").Word(GlobalOperand(1)));
    EXPECT_EQ(m.strings[1].View(), "kept");
    EXPECT_EQ(m.globals[1], 0);
}

TEST_F(RegistryCommands, ReadingTheDefaultOfAKeyWithoutOneGivesTheEmptyText) {
    Select("Game");
    m.strings[0].Set("old");
    Exec(Script().Op(0x0910).Word(StringOperand(0)));
    // Selecting a key does not create it, so this read finds no key. Once the key exists, a
    // missing default counts as empty text and replaces the old string.
    EXPECT_EQ(m.strings[0].View(), "old");  // no key: the read fails
    ASSERT_EQ(store->CreateKey(kGame), ERROR_SUCCESS);
    Exec(Script().Op(0x0910).Word(StringOperand(0)));
    EXPECT_EQ(m.strings[0].View(), "");
}

TEST_F(RegistryCommands, NumberReadsTakeTheBytesStoredWhateverTheirType) {
    Select("Game");
    const uint8_t two[2] = {1, 2};
    ASSERT_EQ(store->SetValue(kGame, "short", REG_BINARY, two, 2), ERROR_SUCCESS);
    SetString(kGame, "long", "ABCDEFGH");
    SetString(kGame, "text", std::string("12\0", 3));
    const uint8_t big[4] = {5, 0, 0, 0x10};  // 0x10000005 names global variable 5
    ASSERT_EQ(store->SetValue(kGame, "big", REG_DWORD, big, 4), ERROR_SUCCESS);
    m.globals[5] = 1234;
    struct Row {
        const char* name;
        int32_t number;
    };
    // The bytes are read as a little-endian number with the missing high ones zero: {1, 2} gives
    // 0x0201, and "12" with its terminator gives 0x3231. Eight bytes don't fit in four, so "long"
    // gives 0. The number in "big" is then resolved like an operand, which yields the content of
    // global 5.
    for (auto [name, number] : std::initializer_list<Row>{
             {"short", 0x0201}, {"text", 0x3231}, {"long", 0}, {"missing", 0}, {"big", 1234}}) {
        // An earlier read of four other bytes must not show through a shorter value.
        Exec(Script().Op(0x0911).Str("long").Word(StringOperand(0)));
        m.globals[0] = 99;
        Exec(Script().Op(0x0912).Str(name).Word(GlobalOperand(0)));
        EXPECT_EQ(m.globals[0], number) << name;
    }
}

TEST_F(RegistryCommands, BinaryValuesCopyOnlyWhatTheValueTheBlockAndTheLimitHold) {
    Select("Game");
    std::string twenty;
    for (int i = 0; i < 20; ++i) twenty += char('a' + i);
    struct Row {
        const char* what;
        uint32_t blockSize;
        int32_t slot, offset, size;
        int copiedFrom;  // where the copy starts in the block, -1 when nothing is copied
        uint32_t count;
    };
    // A read copies the smallest of three counts: the value's 20 bytes, the size taken as
    // unsigned, and the room from the offset to the block's end. With a block of 16 and offset 10
    // that is 16 - 10 = 6. An offset outside the block or a slot without a block copies nothing.
    const Row rows[] = {
        {"all of it", 64, 1, 0, 20, 0, 20},
        {"part of it", 64, 1, 4, 5, 4, 5},
        {"more than the value", 64, 1, 0, 100, 0, 20},
        {"a negative size is unsigned", 64, 1, 0, -1, 0, 20},
        {"the block ends first", 16, 1, 10, 20, 10, 6},
        {"offset at the block's end", 16, 1, 16, 4, -1, 0},
        {"negative offset", 16, 1, -1, 4, -1, 0},
        {"empty slot", 16, 2, 0, 4, -1, 0},
        {"slot out of range", 16, 10, 0, 4, -1, 0},
    };
    for (const Row& r : rows) {
        // Stored anew for each row, because the write half below deletes the key.
        SetString(kGame, "bin", twenty);
        DataBlock& block = MakeBlock(1, r.blockSize, '.');
        m.blocks[2].reset();
        Exec(Script().Op(0x0913).Str("bin").Word(r.slot).Word(r.offset).Word(r.size));
        std::string expected(r.blockSize, '.');
        if (r.copiedFrom >= 0)
            expected.replace(size_t(r.copiedFrom), r.count, twenty.substr(0, r.count));
        EXPECT_EQ(std::string(block.bytes.begin(), block.bytes.end()), expected) << r.what;

        // Written back the same way: the value becomes the bytes the rules allow.
        for (size_t i = 0; i < block.bytes.size(); ++i) block.bytes[i] = uint8_t('A' + i % 26);
        std::string blockText(block.bytes.begin(), block.bytes.end());
        // Without this, a refused write would leave the old value in place and the check for
        // "(none)" would fail.
        store->DeleteKey(kGame);
        Exec(Script().Op(0x0923).Str("bin").Word(r.slot).Word(r.offset).Word(r.size));
        // A write has no stored value to limit it, so it can be longer than the read: size 100 on
        // a block of 64 reads 20 bytes but writes 64.
        std::string writable =
            r.copiedFrom >= 0
                ? blockText.substr(size_t(r.copiedFrom),
                                   std::min<size_t>(uint32_t(r.size), r.blockSize - r.copiedFrom))
                : "(none)";
        uint32_t type = 0;
        EXPECT_EQ(Stored(kGame, "bin", &type), writable) << r.what;
        // Stored sets the type only when it finds the value, so there is none to compare after a
        // refused write.
        if (r.copiedFrom >= 0) {
            EXPECT_EQ(type, REG_BINARY) << r.what;
        }
    }
}

TEST_F(RegistryCommands, ABinaryWriteStopsAt256Bytes) {
    Select("Game");
    MakeBlock(1, 400, 7);
    Exec(Script().Op(0x0923).Str("bin").Word(1).Word(0).Word(300));
    EXPECT_EQ(Stored(kGame, "bin"), std::string(256, '\7'));
    DataBlock& target = MakeBlock(3, 400, 0);
    Exec(Script().Op(0x0913).Str("bin").Word(3).Word(0).Word(300));
    // Looks one byte past the limit: the 257th byte must keep the block's own 0 although 300 were
    // asked for.
    EXPECT_EQ(std::string(target.bytes.begin(), target.bytes.begin() + 257),
              std::string(256, '\7') + '\0');
}

TEST_F(RegistryCommands, SubkeysStayBelowTheBaseKey) {
    struct Row {
        std::string subkey;
        std::string keyPath;  // empty: nothing selected
    };
    const std::string base = "Software\\Ovra\\";
    // The whole path may have 255 bytes. The base takes 14, so a subkey of 241 is accepted and one
    // of 242 is refused. A leading or doubled backslash is refused too, while a trailing one is
    // kept.
    const Row rows[] = {
        {"", base},
        {"Game", base + "Game"},
        {"Game\\Sub", base + "Game\\Sub"},
        {"Game\\", base + "Game\\"},
        {"..\\..\\Other", base + "..\\..\\Other"},
        {"\\Evil", ""},
        {"Game\\\\Sub", ""},
        {"\\", ""},
        {std::string(255 - base.size(), 'k'), base + std::string(255 - base.size(), 'k')},
        {std::string(256 - base.size(), 'k'), ""},
    };
    for (const Row& r : rows) {
        // Selects a valid key first, so a refused subkey has to clear the selection; keeping
        // "Before" would send later writes there.
        Select("Before");
        // The operand is stepped over even when the subkey is refused, or the interpreter would
        // run the text as code.
        EXPECT_EQ(Exec(Script().Op(0x0901).Str(r.subkey)), r.subkey.size() + 1) << r.subkey;
        EXPECT_EQ(Sys(m).keyPath, r.keyPath) << r.subkey;
    }
    // ".." is a key called "..": the value lands below the base key.
    Select("..\\..\\Other");
    Exec(Script().Op(0x0922).Str("n").Word(1));
    EXPECT_EQ(Stored("Software\\Ovra\\..\\..\\Other", "n"), std::string("\1\0\0\0", 4));
    EXPECT_FALSE(store->KeyExists("Software\\Other"));
    EXPECT_FALSE(store->KeyExists("Other"));
    // A refused subkey writes nowhere.
    Select("\\Evil");
    Exec(Script().Op(0x0922).Str("n").Word(1));
    std::vector<std::string> names;
    store->EnumerateSubkeys("Software\\Ovra", names);
    // Only the key that was written to exists: "Before" and the others were selected but never
    // created.
    EXPECT_EQ(names, std::vector<std::string>{".."});
}

TEST_F(RegistryCommands, DeletingSubkeys) {
    Select("Game");
    for (const char* k : {"Save1", "Save2\\Inner", "Save3"})
        ASSERT_EQ(store->CreateKey(std::string(kGame) + "\\" + k), ERROR_SUCCESS);
    ASSERT_EQ(store->CreateKey("Software\\Ovra\\Sibling"), ERROR_SUCCESS);
    struct Row {
        const char* name;
        const char* key;
        bool exists;
    };
    // Order matters: Save2 is tried while Inner still exists, and Inner goes in the next row. The
    // empty name must not delete the selected key itself, and ".." must not reach its sibling.
    const Row rows[] = {
        {"save1", "Software\\Ovra\\Game\\Save1", false},
        {"Save2", "Software\\Ovra\\Game\\Save2", true},  // it has a subkey
        {"Save2\\Inner", "Software\\Ovra\\Game\\Save2\\Inner", false},
        {"", "Software\\Ovra\\Game", true},
        {"..", "Software\\Ovra\\Sibling", true},
        {"\\Save3", "Software\\Ovra\\Game\\Save3", true},
        {"Missing", "Software\\Ovra\\Game", true},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Exec(Script().Op(0x0930).Str(r.name)), std::strlen(r.name) + 1) << r.name;
        EXPECT_EQ(store->KeyExists(r.key), r.exists) << r.name;
    }
}

TEST_F(RegistryCommands, CountingSubkeys) {
    struct Row {
        const char* what;
        std::function<void()> setup;
        int32_t count;
    };
    // -1 means the count failed, which differs from 0 for a key without subkeys. Only direct
    // children count, so "B\\Deep" adds one. A single name too long to enumerate makes the whole
    // count fail.
    const Row rows[] = {
        {"no key selected", [] {}, -1},
        {"key missing", [&] { Select("Missing"); }, -1},
        {"empty key",
         [&] {
             Select("Empty");
             store->CreateKey("Software\\Ovra\\Empty");
         },
         0},
        {"three subkeys",
         [&] {
             Select("Game");
             for (const char* k : {"A", "B\\Deep", "C"})
                 store->CreateKey(std::string(kGame) + "\\" + k);
         },
         3},
        {"a name longer than the enumeration buffer",
         [&] {
             Select("Long");
             store->CreateKey("Software\\Ovra\\Long\\" + std::string(255, 'n'));
         },
         -1},
    };
    for (const Row& r : rows) {
        // Sys(m) outlives each row, so the selection is cleared by hand; a row that wants a key
        // selects it in its setup.
        Sys(m).keyPath.clear();
        r.setup();
        m.globals[0] = 99;
        Exec(Script().Op(0x0931).Word(GlobalOperand(0)));
        EXPECT_EQ(m.globals[0], r.count) << r.what;
    }
}

TEST_F(RegistryCommands, FullScreenAndCenteringWithoutADisplayDoNothing) {
    m.globals[0] = 5;
    Exec(Script().Op(0x0982).Word(GlobalOperand(0)));
    EXPECT_EQ(m.globals[0], 0);
    // The yield doesn't depend on a display, so a script takes the same number of turns with or
    // without one.
    EXPECT_EQ(Exec(Script().Op(0x0983).Word(1)), AdvanceYield(4));
    EXPECT_EQ(Exec(Script().Op(0x0984)), AdvanceYield(0));
}

// A main window that counts its moves.
class CountingWindow final : public Window {
public:
    int moves = 0;
    void SetTitle(std::string_view, int) override {}
    void MoveTo(int, int) override { ++moves; }
    // Reports success with an all-zero rectangle, so centering has a result to work with and goes
    // on to MoveTo.
    bool GetRect(WindowRect& out) override {
        out = {};
        return true;
    }
    void WarpPointer(int, int) override {}
    void SetCursor(CursorShape) override {}
};

TEST_F(RegistryCommands, FullScreenAndCenteringGoThroughTheDisplay) {
    HeadlessScreen screen;
    CountingWindow window;
    tm.platform.screen = &screen;
    m.window.exists = true;
    m.window.handle = &window;
    ASSERT_TRUE(OpenGraphics(m, false, 32, 24, 1, 2));
    Exec(Script().Op(0x0982).Word(GlobalOperand(0)));
    ASSERT_TRUE(SetFullScreen(m, true));
    Exec(Script().Op(0x0982).Word(GlobalOperand(1)));
    EXPECT_EQ(m.globals[0], 0);
    EXPECT_EQ(m.globals[1], 1);
    std::vector<bool> modes;
    // Any value but 0 means full screen, -1 included. The zeros in between make each step a real
    // change of mode, starting from the full screen set above.
    for (int32_t v : {0, 2, 0, -1}) {
        Exec(Script().Op(0x0983).Word(v));
        modes.push_back(IsFullScreen(m));
    }
    EXPECT_EQ(modes, (std::vector<bool>{false, true, false, true}));
    // Counted from here because opening the display or switching modes may already have moved the
    // window.
    int moves = window.moves;
    Exec(Script().Op(0x0984));
    EXPECT_EQ(window.moves, moves + 1);
    // The screen and window are locals that go away before the fixture's machine, so the display
    // is closed while both still exist.
    CloseGraphics(m);
}

TEST_F(RegistryCommands, DateAndTimeComeFromTheLocalClock) {
    tm.clock.local = LocalTime{2024, 2, 29, 23, 59, 58, 4};
    // Each target is a different kind of variable; the string variable receives the day as text.
    Exec(Script().Op(0x09B0).Word(GlobalOperand(0)).Word(TaskOperand(1)).Word(StringOperand(2)));
    Exec(Script().Op(0x09B5).Word(GlobalOperand(3)).Word(GlobalOperand(4)).Word(GlobalOperand(5)));
    EXPECT_EQ(m.globals[0], 2024);
    EXPECT_EQ(m.Current().vars[1], 2);
    EXPECT_EQ(m.strings[2].View(), "29");
    EXPECT_EQ(m.globals[3], 23);
    EXPECT_EQ(m.globals[4], 59);
    EXPECT_EQ(m.globals[5], 58);
    EXPECT_EQ(m.errorFlag, 0);
}

TEST_F(RegistryCommands, ADateTargetThatIsNoVariableIsErrorFourAfterTheOtherStores) {
    tm.clock.local = LocalTime{2001, 12, 31, 1, 2, 3, 1};
    // The plain number 7 can't be stored to. That sets errorFlag, but the year before it and the
    // day after it are still stored.
    Exec(Script().Op(0x09B0).Word(GlobalOperand(0)).Word(7).Word(GlobalOperand(2)));
    EXPECT_EQ(m.globals[0], 2001);
    EXPECT_EQ(m.globals[2], 31);
    EXPECT_EQ(m.errorFlag, 2);
}

TEST_F(RegistryCommands, TheStopwatchCountsAcrossTheClockWrap) {
    struct Row {
        uint32_t start, now;
        int32_t elapsed;
    };
    // Elapsed time is an unsigned 32-bit difference, which stays right when the clock wraps: 0x100
    // - 0xFFFFFF00 = 0x200.
    for (auto [start, now, elapsed] : std::initializer_list<Row>{
             {1000, 1500, 500}, {0xFFFFFF00u, 0x100, 0x200}, {0xFFFFFFFFu, 0, 1}, {5, 5, 0}}) {
        tm.clock.now = start;
        Exec(Script().Op(0x09B6));
        tm.clock.now = now;
        Exec(Script().Op(0x09B7).Word(GlobalOperand(0)));
        EXPECT_EQ(m.globals[0], elapsed) << start << " -> " << now;
        // Waiting for the elapsed time is done; one millisecond more is not.
        EXPECT_EQ(Exec(Script().Op(0x09B8).Word(elapsed)), 4) << start;
        // The rerun step keeps the task at this command, to be tried again later.
        EXPECT_EQ(Exec(Script().Op(0x09B8).Word(elapsed + 1)), kRerunStep) << start;
    }
    // A stopwatch left running for days stops at the top of the immediate range.
    tm.clock.now = 0;
    Exec(Script().Op(0x09B6));
    tm.clock.now = 0xF0000000u;
    Exec(Script().Op(0x09B7).Word(GlobalOperand(0)));
    // 0xF0000000 ms is over the cap. Larger numbers could be taken for variables when used as
    // operands, as 0x10000005 names global 5.
    EXPECT_EQ(m.globals[0], 0x0FFFFFFF);
    // Each task has its own.
    m.currentIndex = 1;
    tm.clock.now = 777;
    Exec(Script().Op(0x09B6));
    EXPECT_EQ(m.tasks[1].stopwatchStart, 777u);
    // Task 0 was last started at clock 0, so 777 here would mean that both tasks share one
    // stopwatch.
    EXPECT_EQ(m.tasks[0].stopwatchStart, 0u);
    Exec(Script().Op(0x09B7).Word(7));
    EXPECT_EQ(m.errorFlag, 2);  // the target names no variable
}

TEST_F(RegistryCommands, WaitStopwatchHoldsTheTaskForItsTimeOverTheWrap) {
    // The clock wraps 512 ms after the start, so the wait of 1000 ms ends at clock value 488. A
    // plain comparison of clock values would get this wrong.
    tm.clock.now = 0xFFFFFE00u;
    Script s;
    s.Op(0x09B6).Op(0x09B8).Word(1000).Op(0x09B7).Word(GlobalOperand(0)).Op(0x0001);
    tm.Load(s);
    int frames = tm.Run(1000, 10);
    EXPECT_GE(m.globals[0], 1000);
    EXPECT_LT(m.globals[0], 1010);
    // At 10 ms a frame the wait takes 100 frames; the upper bound leaves room for the first and
    // last turns.
    EXPECT_GE(frames, 100);
    EXPECT_LE(frames, 102);
}

}  // namespace
