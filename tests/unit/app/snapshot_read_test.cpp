// Snapshot files that are damaged, cut, of a newer format or of another game
// are refused with a reason and never read past; a sound one reads back to the
// machine it was taken from.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "audio/audio_state.h"
#include "engine/engine.h"
#include "engine/snapshot.h"
#include "engine/snapshot_io.h"
#include "platform/codec/fast_pack.h"
#include "sys/sys_state.h"
#include "tests/support/test_machine.h"
#include "text/input_box.h"

namespace {

// The name and the archive hash go into the snapshot's header and are compared on reading.
// AnotherGameIsRefused varies them one at a time.
const SnapshotGame kGame{"demo", 0x1234567890ABCDEFull};

// A machine with a little of everything a snapshot holds outside an open system.
void Populate(Machine& m) {
    // Bits 0 and 2 match the two tasks filled in below.
    m.activeMask = 0b101;
    m.tasks[0].state = kTimedWait;
    // A deadline is an absolute time on the machine's clock, so a reader on another clock has to
    // move it. The 250 ms distance is what the tests look for afterwards.
    m.tasks[0].waitTime = m.platform.clock->NowMs() + 250;
    // With a count of 3, index 2 is the top of the stack, so the -7 lies inside the part in use.
    m.tasks[0].valueCount = 3;
    m.tasks[0].valueStack[2] = -7;
    m.tasks[2].depth = 2;
    // 5 is the length of "hello", so the position stands at the end of the text.
    m.tasks[2].message.textPointer = 5;
    std::strcpy(m.tasks[2].message.textBuffer.data(), "hello");
    m.globals[3] = 42;
    m.strings[1].Set("name");
    m.randomState = 99;
    m.blocks[0] = std::make_unique<PackedBlock>();
    m.blocks[0]->Adopt({1, 2, 3, 4});
    GfxState& g = Gfx(m);
    // Slot 1 gets a bitmap while slots 0 and 2 stay empty. Several field cases below rely on this:
    // they change slot 1's bitmap without a null check, or point at slot 2 because it has none.
    g.slots.resize(3);
    g.slots[1].bitmap = std::make_unique<Bitmap>();
    g.slots[1].bitmap->CreateBlank(8, 4, true);
    // One pixel that is not blank makes lost or shifted pixels visible.
    g.slots[1].bitmap->pixels[5] = 200;
    g.layerCount = 1;
    Text(m).skipMode = 1;
    Sys(m).keyPath = "Software\\Ovra\\Demo";
    // Two pages of task 2 in the backlog, the second still open; a name drawn
    // at once above revealed words is its speaker.
    auto show = [&](bool newPage, bool revealed, std::string_view text, uint32_t offset,
                    uint32_t colour = 0xFFFFFF) {
        // Fields not set here keep their defaults. The colour goes to the backlog beside the
        // message and not as a part of it.
        ShownMessage shown;
        shown.task = 2;
        shown.fontSlot = 1;
        shown.newPage = newPage;
        shown.revealed = revealed;
        shown.text = text;
        shown.archive = "scripts.arc";
        shown.entry = 3;
        shown.offset = offset;
        App(m).backlog.Shown(shown, true, colour);
    };
    show(true, true, "first page", 10);
    // newPage opens the second entry and revealed = false makes "Mei" its speaker. The next call
    // has newPage = false, so its words join that entry, which ends with one line and the offset
    // 60 of those words, not the name's 40.
    show(true, false, "Mei", 40, 0x96D2FF);
    show(false, true, "second page", 60);
    // The other tasks keep the default of true, so a reader that gave every task the same value
    // would be noticed.
    Text(m).waitedSinceMessage[2] = false;
}

// 1234 is the elapsed time in milliseconds, which the header gives back as elapsedMs.
std::vector<uint8_t> Take(TestMachine& t) {
    return TakeSnapshot(*t.m, kGame, 1234);
}

// For tests that need just the verdict and the reason: the parts read are dropped. The fixed
// 1000000 is the clock reading that deadlines are moved to, and a null game skips the comparison
// of name and archive.
bool Read(const std::vector<uint8_t>& file, std::string& error, const SnapshotGame* game = &kGame) {
    SnapshotParts image;
    return ReadSnapshot(file, 1000000, game, image, error);
}

// The format written now and the older ones (pixels not packed on their own,
// no backlog) read back alike.
TEST(SnapshotRead, ReadsBackWhatWasTaken) {
    for (uint16_t version : {kSnapshotVersion, uint16_t(3), uint16_t(2), kOldestSnapshotVersion}) {
        TestMachine t;
        Populate(*t.m);
        // The fourth argument makes the writer produce an older format, so the same contents go
        // through each reading path tried here.
        std::vector<uint8_t> file = TakeSnapshot(*t.m, kGame, 1234, version);
        SnapshotParts s;
        std::string error;
        t.clock.now += 5000;  // restored on a later clock: deadlines keep their distance
        ASSERT_TRUE(ReadSnapshot(file, t.clock.now, &kGame, s, error)) << version << ": " << error;
        EXPECT_EQ(s.header.version, version);
        EXPECT_EQ(s.header.game, "demo");
        EXPECT_EQ(s.header.elapsedMs, 1234u);
        EXPECT_EQ(s.vm->activeMask, 0b101u);
        // If the clock stood at T when the snapshot was taken, the deadline was T + 250. Read at T
        // + 5000 it must come back as T + 5250, so that the task still has 250 ms to wait.
        EXPECT_EQ(s.vm->tasks[0].waitTime, t.clock.now + 250);
        EXPECT_EQ(s.vm->tasks[0].valueStack[2], -7);
        EXPECT_EQ(std::string(s.vm->tasks[2].message.textBuffer.data()), "hello");
        EXPECT_EQ(s.vm->globals[3], 42);
        EXPECT_EQ(s.vm->strings[1].View(), "name");
        EXPECT_EQ(s.vm->randomState, 99u);
        ASSERT_TRUE(s.vm->blocks[0]);
        EXPECT_EQ(s.vm->blocks[0]->bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
        ASSERT_EQ(s.gfx.slots.size(), 3u);
        ASSERT_TRUE(s.gfx.slots[1].bitmap);
        EXPECT_EQ(s.gfx.slots[1].bitmap->pixels, Gfx(*t.m).slots[1].bitmap->pixels) << version;
        EXPECT_EQ(s.gfx.slots[1].bitmap->pixels[5], 200);
        // The mask has a byte per pixel: 8 times 4 is 32.
        EXPECT_EQ(s.gfx.slots[1].bitmap->mask.size(), 32u);
        EXPECT_EQ(s.text.skipMode, 1);
        EXPECT_EQ(s.sys.keyPath, "Software\\Ovra\\Demo");
        // Formats 1 and 2 hold no backlog. The continue is needed because the checks below index
        // entries that such a file does not have.
        if (version < 3) {
            EXPECT_TRUE(s.backlog.Entries().empty()) << version;
            continue;
        }
        // An ASSERT, since the lines below index both entries and would run past the end of a
        // shorter list.
        ASSERT_EQ(s.backlog.Entries().size(), 2u);
        EXPECT_EQ(s.backlog.Entries()[0].lines.size(), 1u);
        EXPECT_EQ(s.backlog.Entries()[0].lines[0].text, "first page");
        EXPECT_EQ(s.backlog.Entries()[1].speaker.text, "Mei");
        EXPECT_EQ(s.backlog.Entries()[1].speaker.fontSlot, 1);
        // Format 4 on, the colour the game drew the name in; format 3 knew none.
        EXPECT_EQ(s.backlog.Entries()[1].speaker.colour,
                  version >= 4 ? 0x96D2FFu : BacklogEntry::kUnknownColour)
            << version;
        ASSERT_EQ(s.backlog.Entries()[1].lines.size(), 1u);
        EXPECT_EQ(s.backlog.Entries()[1].lines[0].text, "second page");
        EXPECT_EQ(s.backlog.Entries()[1].archive, "scripts.arc");
        EXPECT_EQ(s.backlog.Entries()[1].entry, 3);
        EXPECT_EQ(s.backlog.Entries()[1].offset, 60u);
        EXPECT_TRUE(s.backlog.Entries()[1].revealed);
        // Task 2 alone has an open page, so the element at index 2 is the one that is not zero.
        EXPECT_EQ(s.backlog.OpenPagesBack(), (std::vector<uint32_t>{0, 0, 1}));
        EXPECT_FALSE(s.text.waitedSinceMessage[2]);
        EXPECT_TRUE(s.text.waitedSinceMessage[0]);
    }
}

// A backlog made again from a snapshot's goes on as the one it was taken
// from: a message of the open page joins it, a new page follows it.
TEST(SnapshotRead, ARestoredBacklogGoesOnWhereItWas) {
    TestMachine t;
    Populate(*t.m);
    SnapshotParts s;
    std::string error;
    ASSERT_TRUE(ReadSnapshot(Take(t), t.clock.now, &kGame, s, error)) << error;
    Backlog& restored = s.backlog;
    ShownMessage more;
    more.task = 2;
    more.text = "more words";
    // The machine's own backlog and the restored one get the same messages. newPage is still false
    // here, so "more words" must join the open second entry; setting it to true below starts a
    // third.
    for (Backlog* b : {&App(*t.m).backlog, &restored}) b->Shown(more, true);
    more.newPage = true;
    more.text = "third page";
    for (Backlog* b : {&App(*t.m).backlog, &restored}) b->Shown(more, true);
    const auto& want = App(*t.m).backlog.Entries();
    // Equal sizes are asserted first because the loops index both lists with the same i and j.
    ASSERT_EQ(restored.Entries().size(), 3u);
    ASSERT_EQ(want.size(), 3u);
    for (size_t i = 0; i < want.size(); ++i) {
        ASSERT_EQ(restored.Entries()[i].lines.size(), want[i].lines.size()) << i;
        for (size_t j = 0; j < want[i].lines.size(); ++j)
            EXPECT_EQ(restored.Entries()[i].lines[j].text, want[i].lines[j].text) << i;
    }
    // Two backlogs could agree and both be wrong, so this pins where the joined words ended up.
    EXPECT_EQ(restored.Entries()[1].lines.back().text, "more words");
}

// A wait time of 0 is a cleared one and must not be moved to the reading clock as a real deadline
// is, or the task would come back with a deadline it did not have.
TEST(SnapshotRead, ClearedTimesStayCleared) {
    TestMachine t;
    Populate(*t.m);
    t.m->tasks[0].waitTime = 0;
    SnapshotParts s;
    std::string error;
    ASSERT_TRUE(ReadSnapshot(Take(t), 77, &kGame, s, error)) << error;
    EXPECT_EQ(s.vm->tasks[0].waitTime, 0u);
}

// Opened as binary so that no line-end translation changes the bytes. A file that cannot be opened
// gives an empty vector, which is why the callers assert that the result is not empty.
std::vector<uint8_t> ReadStored(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files written stay byte for byte what the engine wrote before its
// field lists moved beside their states (tests/unit/app/snapshots, written
// then): a change of a field list that moves a byte fails here.
TEST(SnapshotFormats, WrittenBytesStay) {
    for (uint16_t version : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
        TestMachine t;
        // The stored files hold what Populate and the lines below set up. Changing a saved value
        // in either place therefore breaks the comparison just as a moved field does, and the
        // tests that call Populate share it.
        Populate(*t.m);
        // Populate leaves out sound channels and the input box, so they are added here to bring
        // their fields into the compared bytes. The box goes on slot 1 because that slot has a
        // bitmap; a box on an empty slot is refused on reading.
        Audio(*t.m).channels.resize(2);
        Audio(*t.m).channels[1].fadeMode = 1;
        Text(*t.m).inputBox = std::make_unique<InputBox>();
        Text(*t.m).inputBox->caret = 3;
        Text(*t.m).inputBoxSlot = 1;
        const std::string stored = std::string(VOMARIN_SOURCE_DIR) +
                                   "/tests/unit/app/snapshots/populated-format" +
                                   std::to_string(version) + ".snap";
        const std::vector<uint8_t> want = ReadStored(stored);
        ASSERT_FALSE(want.empty()) << stored;
        EXPECT_TRUE(TakeSnapshot(*t.m, kGame, 1234, version) == want) << "format " << version;
    }
}

// The demo's snapshots of each format kept in the fuzz corpus read, with
// what their format holds.
TEST(SnapshotFormats, StoredFilesOfEveryFormatRead) {
    struct Row {
        const char* file;
        uint16_t version;
    };
    for (const Row& r : {Row{"demo-title-format1.snap", 1}, Row{"demo-title-format2.snap", 2},
                         Row{"demo-park-format3.snap", 3}}) {
        const std::vector<uint8_t> file =
            ReadStored(std::string(VOMARIN_SOURCE_DIR) + "/fuzz/corpus/fuzz_snapshot/" + r.file);
        ASSERT_FALSE(file.empty()) << r.file;
        SnapshotParts s;
        std::string error;
        // With a null game neither the name nor the archive hash is compared, so the test need not
        // know the hash these files were made with.
        ASSERT_TRUE(ReadSnapshot(file, 1000000, nullptr, s, error)) << r.file << ": " << error;
        EXPECT_EQ(s.header.version, r.version) << r.file;
        EXPECT_EQ(s.header.game, "demo") << r.file;
        EXPECT_TRUE(s.SystemOpen()) << r.file;
        EXPECT_NE(s.vm->activeMask, 0u) << r.file;
        ASSERT_FALSE(s.gfx.slots.empty()) << r.file;
        const Bitmap* screen = s.gfx.SlotBitmap(0);
        ASSERT_TRUE(screen && screen->HasPixels()) << r.file;
        // The pixel buffer must be exactly stride times height. The cast comes before the
        // multiplication so that the product is worked out as size_t.
        EXPECT_EQ(screen->pixels.size(), size_t(screen->stride) * screen->height) << r.file;
        // One comparison covers both sides: formats 1 and 2 must give an empty backlog, and format
        // 3 must give one with entries.
        EXPECT_EQ(s.backlog.Entries().empty(), r.version < 3) << r.file;
    }
}

// A restore moves the file's fields in: the machine's, the registry key's and
// (format 3 on) the backlog's. A file of an older format has no backlog, and
// the player's stays.
TEST(SnapshotFormats, ARestoreFromAnOlderFormatKeepsThePlayersBacklog) {
    for (uint16_t version : {uint16_t(1), uint16_t(2), uint16_t(3)}) {
        TestMachine t;
        Populate(*t.m);
        const std::vector<uint8_t> file = TakeSnapshot(*t.m, kGame, 1234, version);
        Machine& m = *t.m;
        // From here the machine is moved away from what the file holds, so each check after the
        // restore passes only if ApplySnapshot really put the value back.
        m.globals[3] = 7;
        m.tasks[0].valueStack[2] = 0;
        m.blocks[0].reset();
        Sys(m).keyPath = "Software\\Ovra\\Other";
        ShownMessage later;
        later.task = 5;
        later.newPage = true;
        later.text = "shown after the snapshot";
        // Populate left two entries and this adds a third, which the file does not know.
        App(m).backlog.Shown(later, true);
        // Populate had set this flag to false. The flag travels with the backlog: format 3 brings
        // the false back, while older formats leave the true set here.
        Text(m).waitedSinceMessage[2] = true;
        t.clock.now += 5000;

        SnapshotParts s;
        std::string error;
        // Reading fills the separate parts and is not given the machine, so a refused file leaves
        // the machine as it was. ApplySnapshot is the step that changes it.
        ASSERT_TRUE(ReadSnapshot(file, t.m->NowMs(), &kGame, s, error)) << version << error;
        ASSERT_TRUE(ApplySnapshot(m, s, error)) << version << ": " << error;
        EXPECT_EQ(m.globals[3], 42) << version;
        EXPECT_EQ(m.tasks[0].valueStack[2], -7) << version;
        EXPECT_EQ(m.tasks[0].waitTime, t.clock.now + 250) << version;
        ASSERT_TRUE(m.blocks[0]) << version;
        EXPECT_EQ(m.blocks[0]->bytes, (std::vector<uint8_t>{1, 2, 3, 4})) << version;
        EXPECT_EQ(Sys(m).keyPath, "Software\\Ovra\\Demo") << version;
        const auto& entries = App(m).backlog.Entries();
        ASSERT_FALSE(entries.empty()) << version;
        const bool kept = entries.back().lines.size() == 1 &&
                          entries.back().lines[0].text == "shown after the snapshot";
        EXPECT_EQ(kept, version < 3) << version;
        // Formats 1 and 2 leave the player's three entries in place; format 3 replaces them with
        // the two from the file.
        EXPECT_EQ(entries.size(), version < 3 ? 3u : 2u) << version;
        EXPECT_EQ(Text(m).waitedSinceMessage[2], version < 3) << version;
    }
}

// Every length short of the whole file is refused.
TEST(SnapshotRead, EveryCutIsRefused) {
    TestMachine t;
    Populate(*t.m);
    std::vector<uint8_t> file = Take(t);
    for (size_t n = 0; n < file.size(); ++n) {
        // Each cut is a vector of its own, so a read past its end leaves the buffer instead of
        // finding the rest of the file there.
        std::vector<uint8_t> cut(file.begin(), file.begin() + std::ptrdiff_t(n));
        std::string error;
        EXPECT_FALSE(Read(cut, error)) << "cut at " << n;
        EXPECT_FALSE(error.empty()) << "cut at " << n;
    }
}

// Any changed byte of the file is refused (the header's fields by their
// checks, the body by its CRC), never crashes.
TEST(SnapshotRead, EveryChangedByteIsRefusedOrHarmless) {
    TestMachine t;
    Populate(*t.m);
    std::vector<uint8_t> file = Take(t);
    int refused = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        std::vector<uint8_t> bad = file;
        // XOR with a value other than zero changes the byte whatever it was, so no round tests the
        // unchanged file.
        bad[i] ^= 0x5A;
        std::string error;
        // No verdict is asked of a single byte, since some may change without being noticed. The
        // refusals are counted, and more than half of the bytes must lead to one.
        if (!Read(bad, error)) ++refused;
    }
    // Only the thumbnail's and the local time's bytes may change unnoticed.
    EXPECT_GT(refused, int(file.size()) / 2);
}

// The name becomes the end of the test's name, so it must be unique within the list and hold only
// characters GoogleTest accepts there, such as letters and digits. The change edits the bytes of a
// sound file in place.
struct FileCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    const char* reason;  // a part of the error
};

class SnapshotFileCases : public ::testing::TestWithParam<FileCase> {};

// The edit comes after the snapshot was taken, so nothing written in the file is adjusted to it.
// Checking the reason as well as the refusal keeps a case from passing because some other check
// fired first.
TEST_P(SnapshotFileCases, AreRefusedWithTheirReason) {
    TestMachine t;
    Populate(*t.m);
    std::vector<uint8_t> file = Take(t);
    GetParam().change(file);
    std::string error;
    EXPECT_FALSE(Read(file, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// The edits depend on the header's layout: the magic starts at byte 0 and the format number at
// byte 8. NewerFormat is worked out from kSnapshotVersion, so it stays one ahead when the format
// is raised.
INSTANTIATE_TEST_SUITE_P(
    Files, SnapshotFileCases,
    ::testing::Values(
        FileCase{"Empty", [](auto& f) { f.clear(); }, "not a snapshot"},
        FileCase{"OtherMagic", [](auto& f) { f[0] = 'X'; }, "not a snapshot"},
        FileCase{"NewerFormat", [](auto& f) { f[8] = uint8_t(kSnapshotVersion + 1); },
                 "(this engine reads formats"},
        FileCase{"FormatZero", [](auto& f) { f[8] = 0; }, "snapshot format 0"},
        FileCase{"ByteAfterTheEnd", [](auto& f) { f.push_back(0); }, "longer than its body"},
        FileCase{"LastByteChanged", [](auto& f) { f.back() ^= 1; }, "cut or changed"},
        FileCase{"HugeEngineName", [](auto& f) { f[11] = 0x7F; }, "damaged snapshot header"}),
    [](const auto& info) { return std::string(info.param.name); });

// A packed field (format 2's pixels and masks): read back whole, or refused
// with its reason before a buffer of a damaged length is made.
TEST(SnapshotRead, PackedFields) {
    const std::vector<uint8_t> pixels(5000, 7);
    const std::vector<uint8_t> packed = PackFast(pixels);
    // Lays out a packed field by hand: the unpacked length, then the count of packed bytes, both
    // as 32 bits with the lowest byte first, then the bytes. A length of 5000 (0x1388) is written
    // as 88 13 00 00.
    auto field = [](uint32_t length, const std::vector<uint8_t>& bytes) {
        std::vector<uint8_t> out;
        for (uint32_t v : {length, uint32_t(bytes.size())})
            for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    };
    std::vector<uint8_t> cut = field(5000, packed);
    // The stored count still includes the byte taken off, so the reader runs out of data inside
    // the field.
    cut.pop_back();
    struct Row {
        const char* what;
        std::vector<uint8_t> file;
        const char* error;  // "" when read
    };
    // A length of zero is sound as long as no bytes follow it. The length 4999 passes as plausible
    // and fails only on unpacking, while 200000000 is refused for being out of proportion to its
    // few bytes.
    for (const Row& r : {Row{"whole", field(5000, packed), ""}, Row{"empty", field(0, {}), ""},
                         Row{"another length", field(4999, packed), "does not unpack"},
                         Row{"too long for its bytes", field(200000000, packed), "longer than"},
                         Row{"bytes for nothing", field(0, packed), "empty field"},
                         Row{"cut", cut, "ends inside"}}) {
        SnapshotReader reader(r.file, kSnapshotVersion);
        std::vector<uint8_t> out;
        reader.Packed(out, kSnapshotFileLimit);
        if (std::string(r.error).empty()) {
            EXPECT_TRUE(reader.Ok()) << r.what << ": " << reader.Error();
            // The two lengths alone take 8 bytes. A sound row longer than that is the whole field
            // and must give the pixels; the one of exactly 8 is the empty field.
            EXPECT_EQ(out, r.file.size() > 8 ? pixels : std::vector<uint8_t>{}) << r.what;
        } else {
            EXPECT_FALSE(reader.Ok()) << r.what;
            EXPECT_NE(reader.Error().find(r.error), std::string::npos)
                << r.what << ": " << reader.Error();
        }
    }
}

TEST(SnapshotRead, AnotherGameIsRefused) {
    TestMachine t;
    Populate(*t.m);
    std::vector<uint8_t> file = Take(t);
    std::string error;
    SnapshotGame otherName{"other", kGame.archiveHash};
    EXPECT_FALSE(Read(file, error, &otherName));
    EXPECT_NE(error.find("another game"), std::string::npos) << error;
    // The name is kept the same so that the name check passes and the archive hash alone causes
    // the refusal.
    SnapshotGame otherArchive{kGame.name, kGame.archiveHash + 1};
    EXPECT_FALSE(Read(file, error, &otherArchive));
    EXPECT_NE(error.find("another script archive"), std::string::npos) << error;
    EXPECT_TRUE(Read(file, error, nullptr)) << error;  // no game to compare with
}

// Each field out of its range, as a broken writer or an edited file would
// hold it: refused with the field's reason.
struct FieldCase {
    const char* name;
    // Runs on a machine already filled by Populate, so a case may use what that sets up, such as
    // slot 1's bitmap, and should spoil just the one field it is named for.
    std::function<void(Machine&)> spoil;
    const char* reason;
};

class SnapshotFieldCases : public ::testing::TestWithParam<FieldCase> {};

// The machine is spoiled before the snapshot is taken, so the body's CRC matches the bad value and
// the field's own check has to find it. Editing the finished file would be caught by the CRC
// first.
TEST_P(SnapshotFieldCases, AreRefused) {
    TestMachine t;
    Populate(*t.m);
    GetParam().spoil(*t.m);
    std::vector<uint8_t> file = Take(t);
    std::string error;
    EXPECT_FALSE(Read(file, error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Many cases sit right at a limit: kBlockSlotCount is the first index past the last slot,
// runningWipe 3 is one past the three slots Populate makes, and BitmapPixels is a single pixel
// short. A stride of 7 is less than the width of 8, and a string filled with 'a' has no terminator
// left.
INSTANTIATE_TEST_SUITE_P(
    Fields, SnapshotFieldCases,
    ::testing::Values(
        FieldCase{"TaskBlock", [](Machine& m) { m.tasks[4].block = kBlockSlotCount; },
                  "block slot"},
        FieldCase{"TaskDepth", [](Machine& m) { m.tasks[1].depth = kStackDepth + 1; },
                  "deeper than its stack"},
        FieldCase{"TaskState", [](Machine& m) { m.tasks[0].state = 8; }, "no known state"},
        FieldCase{"TaskStateHigh", [](Machine& m) { m.tasks[0].state = 200; }, "no known state"},
        FieldCase{"TrapDepth", [](Machine& m) { m.tasks[0].trapDepth = 9; }, "trap deeper"},
        FieldCase{"ValueStack", [](Machine& m) { m.tasks[3].valueCount = kValueStackSize + 1; },
                  "value stack"},
        FieldCase{"MessagePointer",
                  [](Machine& m) { m.tasks[2].message.textPointer = kTextBufferSize + 1; },
                  "message position"},
        FieldCase{"RunState", [](Machine& m) { m.errorFlag = 3; }, "run state"},
        FieldCase{"StringEnd", [](Machine& m) { m.strings[0].text.fill('a'); }, "string variable"},
        FieldCase{"BitmapPixels", [](Machine& m) { Gfx(m).SlotBitmap(1)->pixels.pop_back(); },
                  "do not fit"},
        FieldCase{"BitmapStride", [](Machine& m) { Gfx(m).SlotBitmap(1)->stride = 7; },
                  "do not fit"},
        FieldCase{"BitmapMask", [](Machine& m) { Gfx(m).SlotBitmap(1)->mask.push_back(0); },
                  "mask"},
        FieldCase{"BitmapHuge", [](Machine& m) { Gfx(m).SlotBitmap(1)->width = 20000; },
                  "larger than any"},
        FieldCase{"BacklogFont",
                  [](Machine& m) {
                      ShownMessage shown;
                      // Slots count from 0, so the count itself is the first number outside the
                      // range.
                      shown.fontSlot = kFontSlotCount;
                      shown.text = "words";
                      App(m).backlog.Shown(shown, true);
                  },
                  "backlog line in a font slot"},
        FieldCase{"LayerCount", [](Machine& m) { Gfx(m).layerCount = 3; }, "more layers"},
        FieldCase{"PresentState", [](Machine& m) { Gfx(m).presentState = 3; }, "present state"},
        FieldCase{"RunningWipe", [](Machine& m) { Gfx(m).runningWipe = 3; }, "wipe into"},
        FieldCase{"ChannelState",
                  [](Machine& m) {
                      // Populate sets up no sound, so channel 0 has to be made before it can be
                      // spoiled.
                      Audio(m).channels.resize(1);
                      Audio(m).channels[0].state = 3;
                  },
                  "sound channel"},
        FieldCase{"ChannelFade",
                  [](Machine& m) {
                      Audio(m).channels.resize(1);
                      // The channel's state is left at its default, so the fade check and not the
                      // state check gives the reason.
                      Audio(m).channels[0].fadeMode = 7;
                  },
                  "sound fade"},
        FieldCase{"InputCaret",
                  [](Machine& m) {
                      // Populate makes no input box, so each input case brings its own.
                      Text(m).inputBox = std::make_unique<InputBox>();
                      Text(m).inputBox->caret = 300;
                  },
                  "input caret"},
        FieldCase{"InputLimit",
                  [](Machine& m) {
                      Text(m).inputBox = std::make_unique<InputBox>();
                      Text(m).inputBox->maxLength = 256;
                  },
                  "longer than its limit"},
        FieldCase{"InputBoxSlot",
                  [](Machine& m) {
                      Text(m).inputBox = std::make_unique<InputBox>();
                      // Slot 2 lies within the three slots that exist, so a range check alone
                      // would let it through; the reader must also look for a bitmap in it.
                      Text(m).inputBoxSlot = 2;  // an empty slot
                  },
                  "input box on an empty slot"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
