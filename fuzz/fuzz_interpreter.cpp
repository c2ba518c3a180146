// The interpreter: any block run as task 0 for a bounded number of frames on
// the headless platform, with every command group installed as the process
// entry installs them. The first input byte picks a prologue: the system
// opened (window, display, sound, image and sound archives) or not. Files the
// script writes stay in a scratch game folder, emptied after every run.
#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "app/backend.h"
#include "engine/engine.h"
#include "engine/settings_file_store.h"
#include "engine/system.h"
#include "fuzz/fuzz_support.h"
#include "platform/win32_ids.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/tpw_pack.h"
#include "vm/block_slots.h"
#include "vm/command_table.h"
#include "vm/machine.h"

namespace {

// A run is a handful of frames and a few thousand commands: enough for a script
// to open the system, load, draw, wait and branch, while a script that loops
// for ever (65535 commands per turn, every frame) would cost seconds per input.
constexpr uint64_t kFrames = 8;
constexpr uint32_t kCommandsPerRun = 4096;
// The engine grants a script blocks of 256 MiB and bitmaps of 8192 x 8192;
// a run that asks for more than this is stopped before the command runs, so
// the fuzzer spends its time on inputs and not on zero-filling memory. Pictures
// stay below 128 KiB, which the sanitizer's allocator reuses instead of mapping
// fresh pages every run.
constexpr uint64_t kLargestBlock = 1u << 20;
constexpr uint64_t kLargestPicture = 1u << 15;  // pixels

// The budget of the current run, spent by the dispatchers below.
struct RunBudget {
    uint32_t commandsLeft = 0;
    bool stopped = false;
};
RunBudget budget;
std::array<GroupDispatcher, 10> installed{};

// The operands of the command about to run, read without moving the reader.
class OperandPeek {
public:
    explicit OperandPeek(Machine& m)
        : m_(m), pointer_(m.operandPointer), overrun_(m.operandOverrun) {}
    ~OperandPeek() {
        m_.operandPointer = pointer_;
        m_.operandOverrun = overrun_;
    }
    OperandPeek(const OperandPeek&) = delete;
    OperandPeek& operator=(const OperandPeek&) = delete;
    uint32_t Value() { return uint32_t(m_.NextValue()); }

private:
    Machine& m_;
    const uint8_t* pointer_;
    bool overrun_;
};

// Bitmap and window sizes are 16-bit in every command that makes one.
bool PictureTooLarge(OperandPeek& peek, bool slotFirst) {
    if (slotFirst) peek.Value();
    uint64_t w = uint16_t(peek.Value()), h = uint16_t(peek.Value());
    return w * h > kLargestPicture;
}

// Each opcode's role in the command table, looked up once instead of per command.
const std::array<CommandRole, 0x10000>& Roles() {
    static const std::array<CommandRole, 0x10000> roles = [] {
        std::array<CommandRole, 0x10000> r{};
        for (const CommandInfo& c : AllCommands())
            if (r[c.opcode] == CommandRole::NONE) r[c.opcode] = c.role;
        return r;
    }();
    return roles;
}

bool TooLarge(Machine& m, CommandRole role) {
    OperandPeek peek(m);
    switch (role) {
        case CommandRole::MAKES_BITMAP:
        case CommandRole::MAKES_IMAGE:
            return PictureTooLarge(peek, true);
        case CommandRole::SIZES_WINDOW:
            return PictureTooLarge(peek, false);
        case CommandRole::MAKES_BLOCK:
            peek.Value();
            return peek.Value() > kLargestBlock;
        default:
            return false;
    }
}

// Commands that reach the game's files, the settings file or the devices cost
// far more than the rest; a script may run a few dozen of them per run (enough
// to fill the save quota below), not thousands in a loop.
uint32_t Cost(uint16_t opcode, CommandRole role) {
    uint8_t group = uint8_t(opcode >> 8);
    if (group == 7 || group == 9 || role == CommandRole::SIZES_WINDOW) return 64;
    return 1;
}

// Stands in for group G's dispatcher: past the budget, or before a command that
// would allocate too much, the task yields without running it and the run ends.
template <int G>
CommandResult Guarded(Machine& m, uint8_t low) {
    const uint16_t opcode = uint16_t(G << 8 | low);
    const CommandRole role = Roles()[opcode];
    const uint32_t cost = Cost(opcode, role);
    if (budget.stopped || budget.commandsLeft < cost || TooLarge(m, role)) {
        budget.stopped = true;
        return kRerun;  // the task stays at the command it did not run
    }
    budget.commandsLeft -= cost;
    return installed[G] ? installed[G](m, low) : kCommandError;
}

template <int... G>
void GuardGroups(Machine& m, std::integer_sequence<int, G...>) {
    ((installed[G] = m.groups[G], m.groups[G] = &Guarded<G>), ...);
}

void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    Put16(v, x & 0xFFFF);
    Put16(v, x >> 16);
}

// A 4x2 24-bit picture with a mask plane, as image entries carry them.
std::vector<uint8_t> SmallImage() {
    std::vector<uint8_t> b = {'B', 'M'};
    Put32(b, 54 + 24);  // bfSize: the mask starts here
    Put16(b, 1);        // a mask plane follows
    Put16(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, 4);
    Put32(b, 2);
    Put16(b, 1);
    Put16(b, 24);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    for (int i = 0; i < 24; ++i) b.push_back(uint8_t(i * 10));
    for (int i = 0; i < 8; ++i) b.push_back(i % 2 ? 255 : 0);
    return b;
}

// 64 samples of 8-bit mono PCM behind the 22-byte sound header.
std::vector<uint8_t> SmallSound() {
    std::vector<uint8_t> s;
    Put16(s, 1);
    Put16(s, 1);
    Put32(s, 11025);
    Put32(s, 11025);
    Put16(s, 1);
    Put16(s, 8);
    Put16(s, 0);
    Put32(s, 64);
    for (int i = 0; i < 64; ++i) s.push_back(uint8_t(128 + (i % 16) * 4));
    return s;
}

// OpenSystem 160, 120, 4, 16, s15, g31; OpenImageArchive 0, g30, "data.arc";
// OpenAudioArchive 0, g29, "data.arc".
std::vector<uint8_t> OpenedPrologue() {
    std::vector<uint8_t> p;
    Put16(p, FindCommand("OpenSystem")->opcode);
    for (uint32_t w : {160u, 120u, 4u, 16u, 0x1002000Fu, 0x1000001Fu}) Put32(p, w);
    for (auto [name, variable] :
         {std::pair{"OpenImageArchive", 0x1000001Eu}, std::pair{"OpenAudioArchive", 0x1000001Du}}) {
        Put16(p, FindCommand(name)->opcode);
        Put32(p, 0);
        Put32(p, variable);
        for (char c : std::string("data.arc")) p.push_back(uint8_t(c));
        p.push_back(0);
    }
    return p;
}

// A script may save in a loop of 65535 commands every frame. The engine does
// that faithfully, but a fuzz run must stay short: after a few dozen saves the
// disk counts as full, which is a path the engine handles anyway.
constexpr int kWritesPerRun = 48;

class BoundedHost final : public Host {
public:
    explicit BoundedHost(Host& inner) : inner_(inner) {}
    std::string ExecutablePath() override { return inner_.ExecutablePath(); }
    std::optional<std::string> ResolveName(std::string_view base, std::string_view name) override {
        return inner_.ResolveName(base, name);
    }
    std::unique_ptr<ReadableFile> ReadFile(const std::string& path,
                                           std::string_view name) override {
        return inner_.ReadFile(path, name);
    }
    bool WriteFileAtomic(const std::string& path, std::string_view name,
                         std::span<const uint8_t> bytes) override {
        wrote_ = true;
        return left_-- > 0 && inner_.WriteFileAtomic(path, name, bytes);
    }
    bool Wrote() const { return wrote_; }

private:
    Host& inner_;
    int left_ = kWritesPerRun;
    bool wrote_ = false;
};

class BoundedSettings final : public SettingsStore {
public:
    explicit BoundedSettings(SettingsStore& inner) : inner_(inner) {}
    long QueryValue(std::string_view key, std::string_view name, uint32_t& type, uint8_t* buffer,
                    uint32_t capacity, uint32_t& size) override {
        return inner_.QueryValue(key, name, type, buffer, capacity, size);
    }
    long SetValue(std::string_view key, std::string_view name, uint32_t type, const uint8_t* data,
                  uint32_t size) override {
        return Spend() ? inner_.SetValue(key, name, type, data, size) : win32::ERROR_ACCESS_DENIED;
    }
    bool KeyExists(std::string_view key) override { return inner_.KeyExists(key); }
    long CreateKey(std::string_view key) override {
        return Spend() ? inner_.CreateKey(key) : win32::ERROR_ACCESS_DENIED;
    }
    long DeleteKey(std::string_view key) override {
        return Spend() ? inner_.DeleteKey(key) : win32::ERROR_ACCESS_DENIED;
    }
    long EnumerateSubkeys(std::string_view key, std::vector<std::string>& names) override {
        return inner_.EnumerateSubkeys(key, names);
    }

private:
    bool Spend() { return left_-- > 0; }
    SettingsStore& inner_;
    int left_ = kWritesPerRun;
};

struct Fixture {
    // The game's files by name.
    std::map<std::string, std::vector<uint8_t>> files;
    Fixture() {
        // A script may save a 256 MiB block every frame; past this size a save
        // fails (as on a full disk) instead of filling the machine's disk.
        struct rlimit limit = {32u << 20, 32u << 20};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        std::vector<uint8_t> image = SmallImage();
        std::vector<uint8_t> sound = SmallSound();
        std::vector<uint8_t> script = {0x00, 0x01, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0x00, 0x00};
        std::vector<uint8_t> words(64);
        for (size_t i = 0; i < words.size(); ++i) words[i] = uint8_t(i * 7);
        const uint16_t rowStride[] = {12};
        std::vector<std::vector<uint8_t>> entries = {
            script,           image, sound, PackTpw(image, rowStride), PackTpw(words),
            StoreTpw(script), words};
        auto archive = BuildArchive(entries);
        if (!archive) std::abort();
        files["data.arc"] = *archive;
        files["save.dat"] = words;
        files["game.ini"] = {'d', 'a', 't', 'a', '.', 'a', 'r', 'c', '\r', '\n'};
    }
    // Written again before every run: a script may have overwritten them.
    void Write() const {
        for (const auto& [name, bytes] : files)
            fuzz::WriteBytes(fuzz::Scratch().Path() / name, bytes);
    }
    // Everything a run wrote goes, so the next input starts from the same folder.
    void Reset() const {
        std::error_code ec;
        std::vector<std::filesystem::path> extra;
        for (const auto& e : std::filesystem::directory_iterator(fuzz::Scratch().Path(), ec))
            if (!files.count(e.path().filename().string())) extra.push_back(e.path());
        for (const auto& p : extra) std::filesystem::remove_all(p, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    // Only a save can change the game's files; the first run writes them.
    static bool filesChanged = true;
    if (size == 0) return 0;
    if (filesChanged) fixture.Write();
    const std::string base = fuzz::Scratch().Base();

    Options options;
    options.headless = true;
    options.maxFrames = kFrames;
    GameLocation game{base, base + "game.ini", "game"};
    std::string error;
    std::unique_ptr<Backend> backend = CreateHeadlessBackend(options, game, error);
    if (!backend) std::abort();
    Platform& platform = backend->GetPlatform();
    SettingsFileStore settingsFile(base + "game.reg");
    BoundedSettings settings(settingsFile);
    platform.settings = &settings;
    BoundedHost host(*platform.host);
    platform.host = &host;
    {
        // The engine is more than its text state's 178 KiB, more than the
        // sanitizer's allocator keeps for reuse: mapping and faulting it in
        // afresh was most of a short run. It lives in one static buffer
        // instead, built anew for every run.
        alignas(Engine) static unsigned char engineStorage[sizeof(Engine)];
        struct Destroy {
            void operator()(Engine* e) const { e->~Engine(); }
        };
        std::unique_ptr<Engine, Destroy> engine(new (engineStorage) Engine(platform));
        Machine& m = engine->machine;
        GuardGroups(m, std::make_integer_sequence<int, 10>());
        budget = {kCommandsPerRun, false};
        backend->Attach(*engine);
        m.baseDirectory = base;
        m.randomState = 12345;
        if (!OpenDataArchive(m, 0, "data.arc")) std::abort();

        std::vector<uint8_t> script;
        if (data[0] & 1) script = OpenedPrologue();
        script.insert(script.end(), data + 1, data + size);
        if (script.empty()) script.push_back(0);
        auto block = std::make_unique<PackedBlock>();
        block->Adopt(std::move(script));
        m.blocks[0] = std::move(block);
        StartTask(m, 0, 0, 0);

        EventLoop* loop = platform.loop;
        AppState& app = engine->app;
        for (uint64_t frame = 0; frame < kFrames; ++frame) {
            while (!app.quitPosted && loop->DeliverOne()) {
            }
            if (app.quitPosted || loop->QuitRequested()) break;
            if (!engine->RunFrame() || budget.stopped) break;
            // The loop's own bookkeeping only: mixing the output is the sound target's
            // job and would cost most of every run here.
            loop->AfterFrame(!m.ranCommand);
        }
        SystemClose(m);
        backend->Finish(*engine, 0);
    }
    filesChanged = host.Wrote();
    fixture.Reset();
    return 0;
}
