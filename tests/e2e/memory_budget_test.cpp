// A hostile game asks for more memory than a game may have: each row runs the
// real engine under an address-space cap of 2 GB (prlimit) and a CPU-time cap
// of 2 s, and the game must end through the engine's own box or refusal
// (exit 1 or 2, never a signal) with its resident memory below the budget
// plus 100 MB. The figures of every row are printed for the record.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/snapshot.h"
#include "engine/snapshot_body.h"
#include "engine/snapshot_io.h"
#include "platform/codec/fast_pack.h"
#include "tests/support/e2e.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer reserves terabytes of shadow address space: no cap fits it,
// so sanitized runs go without the address-space cap (and its shadow memory
// and quarantine count on top of the game's own).
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr uint64_t kBudgetMb = 1024;
constexpr uint64_t kAddressSpaceCap = uint64_t(2) << 30;

struct Outcome {
    bool signaled = false;
    int code = -1;
    double seconds = 0;
    uint64_t residentMb = 0;
    std::string stderrText;
};

// Runs the engine under prlimit's caps with `extra` after the options every
// run has, reading its peak resident size.
Outcome RunCapped(const fs::path& dir, const std::vector<std::string>& extra) {
    fs::path err = dir / "stderr.txt";
    std::vector<std::string> args;
    if (!kSanitized) {
        args = {"prlimit", "--as=" + std::to_string(kAddressSpaceCap), "--cpu=2", "--"};
    } else {
        args = {"prlimit", "--cpu=20", "--"};
    }
    for (std::string a :
         {BuildPath("vomarin"), std::string("--headless"), std::string("--max-time"),
          std::string("5000"), std::string("--config-dir"), (dir / "config").string()})
        args.push_back(a);
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(fd, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    Outcome o;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.residentMb = uint64_t(usage.ru_maxrss) / 1024;
    o.signaled = WIFSIGNALED(status);
    o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    o.stderrText = ReadAll(err);
    return o;
}

// A TPW entry that claims `size` unpacked bytes with the shortest code
// stream allowed to claim them (all zero: it ends at once, the rest stays zero).
std::string PackedClaiming(uint32_t size) {
    std::string e = "TPW\x01";
    for (int i = 0; i < 4; ++i) e += char(size >> (8 * i));
    e += std::string("\x01\x00", 2);
    e += std::string(size / 32768 + 1, '\0');
    return e;
}

// An archive of the given entries, its offset table written here byte by byte.
std::string ArchiveOf(const std::vector<std::string>& entries) {
    std::string table, body;
    uint32_t at = uint32_t(4 * (entries.size() + 1));
    auto word = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) table += char(v >> (8 * i));
    };
    for (const std::string& e : entries) {
        word(at);
        at += uint32_t(e.size());
        body += e;
    }
    word(at);
    return table + body;
}

// A sparse file of `size` bytes whose first word is `first`.
void WriteSparse(const fs::path& p, uint32_t first, uint64_t size) {
    {
        std::ofstream out(p, std::ios::binary);
        for (int i = 0; i < 4; ++i) out.put(char(first >> (8 * i)));
    }
    fs::resize_file(p, size);
}

std::string LoadNineBlocks(const std::string& archive) {
    return "OpenScriptArchive 1, g0, \"" + archive + R"("
        Assign t0, 1
        LoopStart 9
        LoadDataBlock t0, 1, 0, g1
        AddTo t0, 1
        LoopEnd
        EndAllTasks
)";
}

const std::string kOpenSystem = "AssignText s0, \"\"\nOpenSystem 320, 240, 1, 255, s0, g0\n";

// Writes a body as the engine's writer does, except that the pixels of the
// bitmaps named in `forged` are claimed as `pixels` bytes of the packed
// stream `packed` (what 8192 x 8192 black pixels pack to), so the file
// claims far more than the machine that writes it holds.
class ForgingWriter : public SnapshotWriter {
public:
    std::vector<const std::vector<uint8_t>*> forged;
    uint32_t pixels = 0;
    const std::vector<uint8_t>* packed = nullptr;

    void Packed(std::vector<uint8_t>& v, uint32_t limit, Field f = {}) {
        if (std::find(forged.begin(), forged.end(), &v) == forged.end())
            return SnapshotWriter::Packed(v, limit, f);
        Num(pixels);
        uint32_t n = uint32_t(packed->size());
        Num(n);
        out.insert(out.end(), packed->begin(), packed->end());
    }
};

// A valid snapshot (right game, right CRC) of a game with 255 bitmap slots,
// every one holding an 8192 x 8192 picture: the game takes a snapshot of 255
// small bitmaps and the body is written again claiming the large ones.
void WriteSnapshotOfLargeBitmaps(GameFolder& g) {
    g.AddScripts({kOpenSystem + R"(
        Assign t0, 0
        LoopStart 255
        CreateBitmap t0, 8, 8, 0
        AddTo t0, 1
        LoopEnd
        Wait 1000
        EndAllTasks
)"});
    const std::string small = g.Path("small.snap").string();
    RunResult r = g.Run({"--max-time", "200", "--snapshot-at", "100:" + small});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::string bytes = ReadAll(small);
    std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    SnapshotParts s;
    std::string error;
    ASSERT_TRUE(ReadSnapshot(file, 0, nullptr, s, error)) << error;
    ASSERT_EQ(s.gfx.slots.size(), 255u);

    constexpr uint16_t kSide = 8192;
    const std::vector<uint8_t> packed = PackFast(std::vector<uint8_t>(size_t(kSide) * kSide * 3));
    ForgingWriter body;
    body.version = kSnapshotVersion;
    body.pixels = uint32_t(kSide) * kSide * 3;
    body.packed = &packed;
    for (BitmapSlot& slot : s.gfx.slots) {
        ASSERT_TRUE(slot.bitmap);
        Bitmap& b = *slot.bitmap;
        b.width = b.height = kSide;
        b.pixelCount = uint32_t(kSide) * kSide;
        b.stride = kSide * 3;
        body.forged.push_back(&b.pixels);
    }
    snapshot::VisitBody(
        body, {*s.vm, s.system, s.gfx, s.text, s.textDevices, s.audio, s.sound, s.sys, s.backlog},
        0);
    const std::vector<uint8_t> packedBody = PackFast(body.out);
    // The header as the engine wrote it; then the new body's sizes, CRC and bytes.
    size_t bodyAt = 0;
    for (size_t at = 0; at + 12 <= bytes.size(); ++at) {
        uint32_t packedSize = 0;
        std::memcpy(&packedSize, bytes.data() + at + 4, 4);
        if (packedSize == bytes.size() - at - 12) {
            bodyAt = at;
            break;
        }
    }
    ASSERT_NE(bodyAt, 0u);
    SnapshotWriter out;
    out.out.assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(bodyAt));
    uint32_t raw = uint32_t(body.out.size()), size = uint32_t(packedBody.size());
    uint32_t crc = Crc32Of(packedBody);
    out.Num(raw);
    out.Num(size);
    out.Num(crc);
    out.out.insert(out.out.end(), packedBody.begin(), packedBody.end());
    std::ofstream(g.Path("large.snap"), std::ios::binary)
        .write(reinterpret_cast<const char*>(out.out.data()), std::streamsize(out.out.size()));
    // The forged file reads as a valid snapshot where the budget does not stand in the way.
    SnapshotParts check;
    ASSERT_FALSE(ReadSnapshot(out.out, 0, nullptr, check, error, MemoryBudget::kDefaultLimit));
    EXPECT_NE(error.find("memory budget"), std::string::npos) << error;
}

struct Hostile {
    std::string name;
    std::function<void(GameFolder&)> make;
    int exitCode;
    std::string stderrHas;
    bool budgetNamed = true;  // the stderr line names the budget
    // The command line after the options every row has; "@" stands for the game folder.
    std::vector<std::string> args = {"@"};
    uint64_t budgetMb = kBudgetMb;
    bool needsCap = false;  // only meaningful under the address-space cap
};

std::vector<Hostile> Rows() {
    return {
        {"create_bitmap_8192_in_254_slots",
         [](GameFolder& g) {
             g.AddScripts({kOpenSystem + R"(
                 Assign t0, 1
                 LoopStart 254
                 CreateBitmap t0, 8192, 8192, 1
                 AddTo t0, 1
                 LoopEnd
                 EndAllTasks
)"});
         },
         2, "CreateBitmap (0x0305)"},
        {"create_image_8192_in_254_slots",
         [](GameFolder& g) {
             g.AddScripts({kOpenSystem + R"(
                 Assign t0, 1
                 LoopStart 254
                 CreateImage t0, 8192, 8192, 0, g1
                 AddTo t0, 1
                 LoopEnd
                 EndAllTasks
)"});
         },
         2, "CreateImage (0x0703)"},
        {"packed_entry_of_1_gib_in_nine_slots",
         [](GameFolder& g) {
             g.WriteFile("big.arc", ArchiveOf({PackedClaiming(1u << 30)}));
             g.AddScripts({LoadNineBlocks("big.arc")});
         },
         2, "LoadDataBlock (0x0712)"},
        {"packed_entry_of_256_mib_in_nine_slots",
         [](GameFolder& g) {
             g.WriteFile("mid.arc", ArchiveOf({PackedClaiming(256u << 20)}));
             g.AddScripts({LoadNineBlocks("mid.arc")});
         },
         2, "LoadDataBlock (0x0712)"},
        {"work_block_of_4_gib",
         [](GameFolder& g) { g.AddScripts({"CreateWorkBlock 1, -16\nEndAllTasks\n"}); }, 2,
         "CreateWorkBlock (0x0713)"},
        {"work_blocks_of_256_mib_in_nine_slots",
         [](GameFolder& g) {
             g.AddScripts({R"(
                 Assign t0, 1
                 LoopStart 9
                 CreateWorkBlock t0, 0x0FFFFFFF
                 AddTo t0, 1
                 LoopEnd
                 EndAllTasks
)"});
         },
         2, "CreateWorkBlock (0x0713)"},
        {"script_archive_claiming_a_billion_entries_sparse_5_gib",
         [](GameFolder& g) {
             WriteSparse(g.Path("scripts.arc"), 4000000000u, uint64_t(5) << 30);
             g.WriteIni("scripts.arc");
         },
         1, "cannot start", false},
        {"data_archive_claiming_a_billion_entries_sparse_5_gib",
         [](GameFolder& g) {
             WriteSparse(g.Path("huge.arc"), 4000000000u, uint64_t(5) << 30);
             g.AddScripts({LoadNineBlocks("huge.arc")});
         },
         2, "LoadDataBlock (0x0712)", false},
        {"snapshot_of_255_bitmaps_of_8192",
         [](GameFolder& g) { WriteSnapshotOfLargeBitmaps(g); },
         1,
         "cannot be restored",
         true,
         {"--restore", "@/large.snap", "@"}},
        // A budget larger than the cap: the system refuses first, and the
        // reader ends the restore with its box all the same.
        {"snapshot_of_255_bitmaps_of_8192_budget_beyond_the_cap",
         [](GameFolder& g) { WriteSnapshotOfLargeBitmaps(g); },
         1,
         "the system has not the memory the snapshot needs",
         false,
         {"--memory-limit", "4096", "--restore", "@/large.snap", "@"},
         4096,
         true},
    };
}

TEST(MemoryBudget, HostileInputsEndThroughTheEngine) {
    for (const Hostile& row : Rows()) {
        GameFolder game("memory_budget_" + row.name);
        if (row.needsCap && kSanitized) {
            std::printf("[figures] %-56s skipped: sanitized runs have no address-space cap\n",
                        row.name.c_str());
            continue;
        }
        row.make(game);
        if (HasFatalFailure()) return;
        std::vector<std::string> args;
        for (const std::string& a : row.args)
            args.push_back(a.rfind('@', 0) == 0 ? game.Dir().string() + a.substr(1) : a);
        Outcome o = RunCapped(game.Dir(), args);
        std::printf("[figures] %-56s exit %d  %.2f s  %llu MB resident%s\n", row.name.c_str(),
                    o.code, o.seconds, (unsigned long long)o.residentMb,
                    kSanitized ? " (sanitized, no address-space cap)" : "");
        EXPECT_FALSE(o.signaled) << row.name << ": ended by a signal\n" << o.stderrText;
        EXPECT_EQ(o.code, row.exitCode) << row.name << "\n" << o.stderrText;
        EXPECT_NE(o.stderrText.find(row.stderrHas), std::string::npos) << row.name << "\n"
                                                                       << o.stderrText;
        if (row.budgetNamed) {
            EXPECT_NE(o.stderrText.find("memory budget of " + std::to_string(row.budgetMb) + " MB"),
                      std::string::npos)
                << row.name << "\n"
                << o.stderrText;
        }
        // The sanitizer's shadow memory and quarantine come on top of the game's own.
        uint64_t most = kSanitized ? row.budgetMb * 2 + 400 : row.budgetMb + 100;
        EXPECT_LT(o.residentMb, most) << row.name;
    }
}

// The budget is the player's to set: a smaller one refuses what the default lets through.
TEST(MemoryBudget, MemoryLimitSetsTheBudget) {
    GameFolder game("memory_budget_limit");
    game.AddScripts({"CreateWorkBlock 1, 0x2000000\nShowValueBox \"v\", 1\nEndAllTasks\n"});
    RunResult fits = game.Run();
    EXPECT_EQ(fits.exitCode, 0) << fits.stderrText;
    RunResult refused = game.Run({"--memory-limit", "16"});
    EXPECT_EQ(refused.exitCode, 2) << refused.stderrText;
    EXPECT_NE(refused.stderrText.find("memory budget of 16 MB"), std::string::npos)
        << refused.stderrText;
    // The first script itself: start-up fails naming the budget.
    GameFolder big("memory_budget_limit_first_script");
    const std::string entry = PackedClaiming(200u << 20);
    big.WriteFile("scripts.arc", ArchiveOf({entry}));
    big.WriteIni("scripts.arc");
    RunResult start = big.Run({"--memory-limit", "100"});
    EXPECT_EQ(start.exitCode, 1) << start.stderrText;
    // The packed entry and what it unpacks to (S and the unpacker's 1088 bytes of room).
    const uint64_t wanted = entry.size() + (200u << 20) + 1088;
    EXPECT_NE(start.stderrText.find("entry 0 is not loaded: " + std::to_string(wanted) +
                                    " bytes more would pass the game's memory budget of 100 MB"),
              std::string::npos)
        << start.stderrText;
    RunResult bad = game.Run({"--memory-limit", "8"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.stderrText.find("--memory-limit must be"), std::string::npos) << bad.stderrText;
}

}  // namespace
