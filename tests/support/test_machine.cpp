/*
 * Drives an Engine on fake devices. The TestMachine constructor wires the fakes into a Platform
 * before it creates the Engine from it, Load copies a Script's bytes into a block and starts a
 * task there, and Run advances the clock and calls `frame` until that returns false. Queued box
 * answers and failure names let a test steer what the script meets.
 */
#include "tests/support/test_machine.h"
#include "engine/engine.h"

#include "platform/shared/host_files.h"

int RecordingBoxes::Show(std::string_view caption, std::string_view text, uint32_t flags,
                         int codepage, bool hasOwner) {
    shown.push_back({std::string(caption), std::string(text), flags, codepage, hasOwner});
    if (answers.empty()) return DefaultButtonOf(flags);
    int id = answers.front();
    answers.erase(answers.begin());
    return id;
}

std::optional<std::string> TestHost::ResolveName(std::string_view baseDirectory,
                                                 std::string_view name) {
    return ResolveGameName(baseDirectory, name);
}

std::unique_ptr<ReadableFile> TestHost::ReadFile(const std::string& path, std::string_view name) {
    // The name is cleared when it matches, so the failure happens once and a second read of the
    // same name goes to the disk.
    if (!failReadName.empty() && name == failReadName) {
        failReadName.clear();
        return nullptr;
    }
    return OpenFileForReading(path);
}

bool TestHost::WriteFileAtomic(const std::string& path, std::string_view name,
                               std::span<const uint8_t> bytes) {
    if (!failWriteName.empty() && name == failWriteName) {
        failWriteName.clear();
        return false;
    }
    return WriteFileReplacing(path, bytes);
}

Script& Script::Op(uint16_t opcode) {
    bytes.push_back(uint8_t(opcode));
    bytes.push_back(uint8_t(opcode >> 8));
    return *this;
}

Script& Script::Word(int32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(uint32_t(v) >> (8 * i)));
    return *this;
}

Script& Script::Str(std::string_view s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    return *this;
}

Script& Script::Bytes(std::initializer_list<uint8_t> b) {
    bytes.insert(bytes.end(), b);
    return *this;
}

void Script::Patch(uint32_t at, int32_t v) {
    // at() throws std::out_of_range past the end, so the word must already have been written;
    // Patch never lengthens the script.
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = uint8_t(uint32_t(v) >> (8 * i));
}

bool RunTurnsFrame(Machine& m) {
    BeginFrame(m);
    TakeFrameEvents(m);
    return RunTurns(m);
}

TestMachine::TestMachine() {
    platform.clock = &clock;
    platform.boxes = &boxes;
    platform.host = &host;
    platform.log = &log;
    engine = std::make_unique<Engine>(platform);
    m = &engine->machine;
}

// Defined here because the unique_ptr needs the complete Engine type to delete it, and the header
// only declares it.
TestMachine::~TestMachine() = default;

void TestMachine::Load(const Script& s, uint8_t slot, uint8_t task) {
    auto block = std::make_unique<PackedBlock>();
    block->bytes = s.bytes;
    m->blocks[slot] = std::move(block);
    StartTask(*m, task, slot, 0);
}

int TestMachine::Run(int maxFrames, uint32_t msPerFrame) {
    int frames = 0;
    while (frames < maxFrames) {
        // The clock moves before the frame, so the first one already sees msPerFrame gone by; the
        // frame that stops the machine is counted too.
        clock.now += msPerFrame;
        ++frames;
        if (!frame(*m)) break;
    }
    return frames;
}
