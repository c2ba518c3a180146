#pragma once
// In-process test fixtures: a Machine on fake devices, and a small byte-code
// writer so a test can build the exact script bytes it needs.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "vm/machine.h"

// A clock the test moves by hand.
class FakeClock final : public Clock {
public:
    uint32_t now = 1000000;
    LocalTime local{};
    uint32_t NowMs() override { return now; }
    LocalTime Local() override { return local; }
};

// Records every box and answers with queued ids (the box's default when none is left).
class RecordingBoxes final : public MessageBoxes {
public:
    struct Box {
        std::string caption, text;
        uint32_t flags;
        int codepage;
        bool hasOwner;
    };
    std::vector<Box> shown;
    std::vector<int> answers;
    int Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
             bool hasOwner) override;
};

// Resolves names below a folder with the engine's own rules.
class TestHost final : public Host {
public:
    std::string ExecutablePath() override { return "/nonexistent/vomarin"; }
    std::optional<std::string> ResolveName(std::string_view baseDirectory,
                                           std::string_view name) override;
    std::unique_ptr<ReadableFile> ReadFile(const std::string& path, std::string_view name) override;
    bool WriteFileAtomic(const std::string& path, std::string_view name,
                         std::span<const uint8_t> bytes) override;
    std::string failReadName;   // the next read of this name fails
    std::string failWriteName;  // the next write of this name fails
};

// Builds script bytes: opcodes, operand words and inline strings, little-endian.
class Script {
public:
    Script& Op(uint16_t opcode);
    Script& Word(int32_t v);
    Script& Str(std::string_view s);  // with its NUL
    Script& Bytes(std::initializer_list<uint8_t> b);
    uint32_t Here() const { return uint32_t(bytes.size()); }
    // Overwrites the word at `at` (a jump target set once it is known).
    void Patch(uint32_t at, int32_t v);
    std::vector<uint8_t> bytes;
};

class Engine;

// A frame of a machine without devices: the input, then the turns (the
// engine's RunFrame adds the sound update and the present).
bool RunTurnsFrame(Machine& m);

// An engine on the fakes, every command group installed; `m` is its machine.
struct TestMachine {
    FakeClock clock;
    RecordingBoxes boxes;
    TestHost host;
    NullEventLog log;
    Platform platform;
    std::unique_ptr<Engine> engine;
    Machine* m = nullptr;
    TestMachine();
    ~TestMachine();
    // Puts the script into block slot `slot` and starts task `task` at offset 0.
    void Load(const Script& s, uint8_t slot = 0, uint8_t task = 0);
    // Runs frames until the machine stops or `maxFrames` have run; returns the frames run.
    int Run(int maxFrames = 1000, uint32_t msPerFrame = 10);
    // What Run runs as one frame: fixtures with a display or sound run the
    // engine's whole frame.
    bool (*frame)(Machine&) = RunTurnsFrame;
};
