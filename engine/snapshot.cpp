#include "engine/snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "engine/engine.h"
#include "engine/system.h"
#include "gfx/display.h"
#include "platform/codec/fast_pack.h"
#include "platform/codec/png_writer.h"
#include "platform/shared/host_files.h"
#include "platform/shared/player_files.h"

const char* const kEngineVersion = "vomarin 1.0";

namespace {

constexpr char kMagic[8] = {'V', 'O', 'M', 'S', 'N', 'A', 'P', '\x1a'};
constexpr int kThumbWidth = 160, kThumbHeight = 120;

uint64_t Fnv1a(uint64_t h, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

template <class IO>
void VisitHeader(IO& io, SnapshotHeader& h) {
    io.Num(h.version);
    io.Str(h.engine, 256);
    io.Str(h.game, 1024);
    io.Num(h.archiveHash);
    io.Num(h.elapsedMs);
    io.Num(h.local.year);
    io.Num(h.local.month);
    io.Num(h.local.day);
    io.Num(h.local.hour);
    io.Num(h.local.minute);
    io.Num(h.local.second);
    io.Num(h.local.weekday);
    io.Bytes(h.thumbnail, 1u << 20);
}

// Slot 0 (the composed picture) shrunk to the thumbnail, nearest neighbour.
std::vector<uint8_t> Thumbnail(Machine& m) {
    const Bitmap* b = Gfx(m).SlotBitmap(0);
    if (!b || !b->HasPixels() || b->width == 0 || b->height == 0) return {};
    int w = std::min<int>(kThumbWidth, b->width), h = std::min<int>(kThumbHeight, b->height);
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = b->PixelAt(x * b->width / w, y * b->height / h);
            uint8_t* q = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    return EncodePng(w, h, rgb.data());
}

// The running engine's states, created when a part is missing.
snapshot::States RunningStates(Machine& m, snapshot::SystemRecord& system,
                               snapshot::TextDevices& textDevices, snapshot::SoundDevices& sound) {
    return {m, system, Gfx(m), Text(m), textDevices, Audio(m), sound, Sys(m), App(m).backlog};
}

// The fresh states a file is read into.
snapshot::States FreshStates(SnapshotParts& s) {
    return {*s.vm, s.system, s.gfx, s.text, s.textDevices, s.audio, s.sound, s.sys, s.backlog};
}

}  // namespace

SnapshotParts::SnapshotParts() : vm(std::make_unique<Machine>(none)) {}
SnapshotParts::~SnapshotParts() = default;

uint64_t ScriptArchiveHash(Machine& m) {
    const std::string& name = m.dataArchives[0].Name();
    std::optional<std::string> path = m.GamePath(name);
    if (name.empty() || !path || !m.platform.host) return 0;
    std::unique_ptr<ReadableFile> f = m.platform.host->ReadFile(*path, name);
    if (!f) return 0;
    uint64_t h = 0xCBF29CE484222325ull;
    std::vector<uint8_t> chunk(1 << 16);
    for (uint64_t at = 0; at < f->Size();) {
        size_t n = size_t(std::min<uint64_t>(chunk.size(), f->Size() - at));
        if (!f->ReadAt(at, std::span(chunk.data(), n))) return 0;
        h = Fnv1a(h, std::span(chunk.data(), n));
        at += n;
    }
    return h;
}

namespace {

std::vector<uint8_t> TakeSnapshotBytes(Machine& m, const SnapshotGame& game, uint64_t elapsedMs,
                                       uint16_t version) {
    // Deadlines were set from the game's clock, fast-forward's lead included.
    const uint32_t now = m.platform.clock ? m.NowMs() : 0;
    SnapshotHeader header;
    header.version = version;
    header.engine = kEngineVersion;
    header.game = game.name;
    header.archiveHash = game.archiveHash;
    header.elapsedMs = elapsedMs;
    if (m.platform.clock) header.local = m.platform.clock->Local();
    header.thumbnail = Thumbnail(m);

    // What the engine itself and the devices hold beside the states.
    snapshot::SystemRecord system;
    system.open = SystemIsOpen(m);
    if (MainWindow* w = App(m).mainWindow.get()) system.title = std::string(w->Title());
    if (AudioState& a = Audio(m); a.cd) system.discLabel = a.cd->label;
    snapshot::TextDevices textDevices;
    snapshot::SoundDevices sound = CaptureSoundDevices(m);

    SnapshotWriter body;
    body.version = version;
    body.out.reserve(size_t(1) << 20);
    snapshot::VisitBody(body, RunningStates(m, system, textDevices, sound), now);
    std::vector<uint8_t> packed = PackFast(body.out);

    SnapshotWriter file;
    file.Raw(const_cast<char*>(kMagic), sizeof kMagic);
    VisitHeader(file, header);
    uint32_t rawSize = uint32_t(body.out.size()), packedSize = uint32_t(packed.size());
    uint32_t crc = Crc32Of(packed);
    file.Num(rawSize);
    file.Num(packedSize);
    file.Num(crc);
    file.out.insert(file.out.end(), packed.begin(), packed.end());
    return std::move(file.out);
}

}  // namespace

std::vector<uint8_t> TakeSnapshot(Machine& m, const SnapshotGame& game, uint64_t elapsedMs,
                                  uint16_t version) {
    // A snapshot the system has not the memory for is not taken (empty),
    // and the game goes on.
    try {
        return TakeSnapshotBytes(m, game, elapsedMs, version);
    } catch (const std::bad_alloc&) {
        return {};
    }
}

namespace {

// The header and the packed body's place, checked up to the body's CRC: the
// part of a restore's checks a list of slots needs, without unpacking.
struct Envelope {
    SnapshotHeader header;
    uint32_t rawSize = 0;
    size_t bodyAt = 0;
};

bool ReadEnvelope(std::span<const uint8_t> bytes, const SnapshotGame* game, Envelope& out,
                  std::string& error) {
    if (bytes.size() < sizeof kMagic || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a snapshot of this engine";
        return false;
    }
    SnapshotReader file(bytes.subspan(sizeof kMagic));
    SnapshotHeader& header = out.header;
    file.Num(header.version);
    if (file.Ok() &&
        (header.version < kOldestSnapshotVersion || header.version > kSnapshotVersion)) {
        error = "snapshot format " + std::to_string(header.version) +
                " (this engine reads formats " + std::to_string(kOldestSnapshotVersion) + " to " +
                std::to_string(kSnapshotVersion) + ")";
        return false;
    }
    // The version was read above; the rest of the header follows it.
    SnapshotReader rest(bytes.subspan(sizeof kMagic));
    VisitHeader(rest, header);
    uint32_t packedSize = 0, crc = 0;
    rest.Num(out.rawSize);
    rest.Num(packedSize);
    rest.Num(crc);
    if (!rest.Ok()) {
        error = "damaged snapshot header: " + rest.Error();
        return false;
    }
    if (game && (header.game != game->name || header.archiveHash != game->archiveHash)) {
        error = "the snapshot is of another game (\"" + header.game + "\"" +
                (header.game == game->name ? ", another script archive" : "") + ")";
        return false;
    }
    out.bodyAt = sizeof kMagic + rest.Position();
    // LZ4 makes at most 255 bytes of one.
    if (out.rawSize > kSnapshotFileLimit || packedSize != bytes.size() - out.bodyAt ||
        uint64_t(out.rawSize) > uint64_t(packedSize) * 255 + 64) {
        error = "damaged snapshot: the file is cut or longer than its body";
        return false;
    }
    if (Crc32Of(bytes.subspan(out.bodyAt)) != crc) {
        error = "damaged snapshot: the body is cut or changed";
        return false;
    }
    return true;
}

}  // namespace

bool ReadSnapshotHeader(std::span<const uint8_t> bytes, const SnapshotGame* game,
                        SnapshotHeader& out, std::string& error) {
    Envelope envelope;
    if (!ReadEnvelope(bytes, game, envelope, error)) return false;
    out = std::move(envelope.header);
    return true;
}

namespace {

bool ReadSnapshotWithin(std::span<const uint8_t> bytes, uint32_t now, const SnapshotGame* game,
                        SnapshotParts& out, std::string& error, uint64_t budget) {
    Envelope envelope;
    if (!ReadEnvelope(bytes, game, envelope, error)) return false;
    std::vector<uint8_t> body;
    // The body itself is held while it is read: it counts too.
    if (envelope.rawSize > budget) {
        error = "the snapshot's " + std::to_string(envelope.rawSize) +
                " bytes pass the game's memory budget of " + std::to_string(budget >> 20) +
                " MB (--memory-limit MB raises it)";
        return false;
    }
    if (!UnpackFast(bytes.subspan(envelope.bodyAt), envelope.rawSize, body)) {
        error = "damaged snapshot: the body is cut or changed";
        return false;
    }
    out.tape = {};
    out.tape.entries.reserve(1024);
    SnapshotReader reader(body, envelope.header.version, &out.tape);
    reader.SetBudget(budget - envelope.rawSize);
    out.header = std::move(envelope.header);
    out.now = now;
    snapshot::VisitBody(reader, FreshStates(out), now);
    if (reader.Ok() && !reader.AtEnd()) reader.Fail("bytes after the end mark");
    if (reader.OverBudget()) {
        error = "the snapshot's pictures, blocks and texts (" + std::to_string(reader.Claimed()) +
                " bytes and more) pass the game's memory budget of " +
                std::to_string(budget >> 20) + " MB (--memory-limit MB raises it)";
        return false;
    }
    if (!reader.Ok()) {
        error = "damaged snapshot: " + reader.Error();
        return false;
    }
    // Cross-checks between sections.
    for (size_t i = 0; i < out.audio.channels.size(); ++i)
        if (out.sound.channels[i].hasClip &&
            out.audio.soundArchives[out.audio.channels[i].slot].Name().empty()) {
            error = "damaged snapshot: a sound from an archive that is not open";
            return false;
        }
    if (out.text.inputBox && !out.gfx.SlotBitmap(out.text.inputBoxSlot)) {
        error = "damaged snapshot: an input box on an empty slot";
        return false;
    }
    if (out.system.open && (out.gfx.display->width == 0 || out.gfx.display->height == 0)) {
        error = "damaged snapshot: an open system without a picture size";
        return false;
    }
    return true;
}

}  // namespace

bool ReadSnapshot(std::span<const uint8_t> bytes, uint32_t now, const SnapshotGame* game,
                  SnapshotParts& out, std::string& error, uint64_t budget) {
    // What the system refuses within the budget ends the read, never the engine.
    try {
        return ReadSnapshotWithin(bytes, now, game, out, error, budget);
    } catch (const std::bad_alloc&) {
        out.tape = {};  // nothing of a failed read is adopted
        error = "the system has not the memory the snapshot needs";
        return false;
    }
}

namespace {

// An archive the snapshot names (a closed one has no name), opened in place
// as a script would open it.
bool OpenNamed(Machine& m, Archive& a, std::string& error) {
    const std::string name = a.Name();
    if (name.empty()) return true;  // closed when the snapshot was taken
    std::optional<std::string> path = m.GamePath(name);
    if (!path || !a.Open(m.platform.host->ReadFile(*path, name))) {
        error = "the game file " + name + " the snapshot needs cannot be opened";
        return false;
    }
    a.SetName(name);
    return true;
}

// Everything the snapshot needs from the game folder, opened in the read
// states before anything of the machine changes.
bool Prepare(Machine& m, SnapshotParts& s, std::string& error) {
    for (Archive& a : s.vm->dataArchives)
        if (!OpenNamed(m, a, error)) return false;
    for (Archive& a : s.gfx.imageArchives)
        if (!OpenNamed(m, a, error)) return false;
    for (Archive& a : s.audio.soundArchives)
        if (!OpenNamed(m, a, error)) return false;
    return LoadSnapshotSounds(m, s.audio, s.sound, error);
}

}  // namespace

bool ApplySnapshot(Machine& m, SnapshotParts& s, std::string& error) {
    if (!Prepare(m, s, error)) return false;
    const DisplayDevice& display = *s.gfx.display;
    // The player's window stays through a restore when it can; otherwise the
    // system is closed and opened again, as the scripts would do it.
    const bool keepWindow = s.system.open && SystemKeepsWindowFor(m, display.width, display.height);
    if (keepWindow)
        SystemCloseBehindWindow(m);
    else if (SystemIsOpen(m))
        SystemClose(m);
    // What was read is moved in, section by section; only the window can
    // still fail to open (the system then stays closed).
    SnapshotAdopter adopt(s.tape, s.header.version);
    const snapshot::States live = RunningStates(m, s.system, s.textDevices, s.sound);
    auto adoptSection = [&](snapshot::Section section) {
        snapshot::VisitSection(adopt, section, live, s.now);
    };
    adoptSection(snapshot::Section::Tasks);
    adoptSection(snapshot::Section::Blocks);
    m.haveTurn = true;
    if (s.system.open) {
        const uint8_t imageArchives = uint8_t(s.gfx.imageArchives.size());
        const uint8_t slots = uint8_t(s.gfx.slots.size());
        if (keepWindow) {
            SystemReopenBehindWindow(m, imageArchives, slots, s.system.discLabel);
        } else if (!SystemOpen(m, false, display.width, display.height, imageArchives, slots,
                               s.system.discLabel)) {
            error = "the window or the display for the snapshot cannot be opened";
            return false;
        }
        if (MainWindow* w = App(m).mainWindow.get()) w->SetTitle(s.system.title);
        // The display stayed in the mode the player has it: the scripts read
        // that mode, so the flag follows it too.
        GfxState& g = Gfx(m);
        const uint8_t playersFlag = g.fullScreenFlag;
        if (!keepWindow && display.mode == 1) SetFullScreen(m, true);
        adoptSection(snapshot::Section::Graphics);
        if (keepWindow) g.fullScreenFlag = playersFlag;
        adoptSection(snapshot::Section::Text);
        RestoreTextDevices(m, s.textDevices);
        PrepareSoundTables(m, s.audio);
        adoptSection(snapshot::Section::Sound);
        RestoreSoundDevices(m, s.audio, s.sound);
    }
    adoptSection(snapshot::Section::Registry);
    adoptSection(snapshot::Section::Backlog);
    // The window's input, once the window is there again.
    const MainWindowState& window = s.vm->window;
    m.window.inputEvents = window.inputEvents;
    if (!m.SetMousePosition(window.mouseX, window.mouseY)) {
        m.window.mouseX = window.mouseX;
        m.window.mouseY = window.mouseY;
    }
    ShowRestoredPicture(m);
    return true;
}

bool WriteSnapshotFile(const std::string& path, std::span<const uint8_t> bytes) {
    if (bytes.empty()) return false;  // a snapshot that could not be taken
    std::string why;
    return ReplacePlayerFile(path, bytes, why);
}

bool ReadSnapshotFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    // Slots and --restore alike: never a FIFO waited on, a link only of the user's own.
    std::string why;
    switch (ReadPlayerFile(path, kSnapshotFileLimit, out, why)) {
        case PlayerRead::Read:
            return true;
        case PlayerRead::Missing:
            error = "cannot open the snapshot " + path;
            return false;
        case PlayerRead::Refused:
            break;
    }
    error = "cannot read the snapshot " + path + " (" + why + ")";
    return false;
}
