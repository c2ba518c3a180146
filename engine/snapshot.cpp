#include "engine/snapshot.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/audio.h"
#include "engine/app_state.h"
#include "engine/snapshot_fields.h"
#include "engine/system.h"
#include "gfx/display.h"
#include "gfx/present.h"
#include "platform/codec/fast_pack.h"
#include "platform/codec/png_writer.h"
#include "platform/shared/host_files.h"
#include "sys/sys_state.h"
#include "text/font_slots.h"

const char* const kEngineVersion = "vomarin 1.0";

namespace {

constexpr char kMagic[8] = {'V', 'O', 'M', 'S', 'N', 'A', 'P', '\x1a'};
constexpr int kThumbWidth = 160, kThumbHeight = 120;

// A slot's placement on the screen, between a live slot and its snapshot record.
template <class From, class To>
void CopySlotPlacement(const From& from, To& to) {
    to.visible = from.visible;
    to.dstX = from.dstX;
    to.dstY = from.dstY;
    to.viewWidth = from.viewWidth;
    to.viewHeight = from.viewHeight;
    to.srcX = from.srcX;
    to.srcY = from.srcY;
    to.logicalWidth = from.logicalWidth;
    to.logicalHeight = from.logicalHeight;
}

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

// Lends the machine's owned parts (bitmaps, font slots, the input box) to the
// image while it is written, and takes them back: nothing big is copied.
class Lender {
public:
    Lender(Machine& m, SnapshotImage& s) : m_(m), s_(s) {
        GfxState& g = Gfx(m);
        s.slots.resize(g.slots.size());
        for (size_t i = 0; i < g.slots.size(); ++i)
            s.slots[i].bitmap = std::move(g.slots[i].bitmap);
        TextState& t = Text(m);
        for (size_t i = 0; i < t.fontSlots.size(); ++i) s.fonts[i] = std::move(t.fontSlots[i]);
        s.inputBox = std::move(t.inputBox);
    }
    ~Lender() {
        GfxState& g = Gfx(m_);
        for (size_t i = 0; i < g.slots.size(); ++i)
            g.slots[i].bitmap = std::move(s_.slots[i].bitmap);
        TextState& t = Text(m_);
        for (size_t i = 0; i < t.fontSlots.size(); ++i) t.fontSlots[i] = std::move(s_.fonts[i]);
        t.inputBox = std::move(s_.inputBox);
    }

private:
    Machine& m_;
    SnapshotImage& s_;
};

void FillImage(Machine& m, SnapshotImage& s) {
    s.tasks = m.tasks;
    s.activeMask = m.activeMask;
    s.errorFlag = m.errorFlag;
    s.currentOpcode = m.currentOpcode;
    s.previousOpcode = m.previousOpcode;
    s.randomState = m.randomState;
    s.globals = m.globals;
    s.strings = m.strings;
    s.inputEvents = m.window.inputEvents;
    s.mouseX = m.window.mouseX;
    s.mouseY = m.window.mouseY;
    for (size_t i = 0; i < s.dataArchives.size(); ++i)
        s.dataArchives[i] = m.dataArchives[i].IsOpen() ? m.dataArchives[i].Name() : "";
    for (size_t i = 0; i < s.blocks.size(); ++i)
        if (m.blocks[i]) s.blocks[i] = m.blocks[i]->bytes;

    GfxState& g = Gfx(m);
    s.systemOpen = SystemIsOpen(m);
    if (MainWindow* w = App(m).mainWindow.get()) s.title = std::string(w->Title());
    if (AudioState& a = Audio(m); a.cd) s.discLabel = a.cd->label;
    if (g.display) s.display = *g.display;
    for (const Archive& a : g.imageArchives) s.imageArchives.push_back(a.IsOpen() ? a.Name() : "");
    for (size_t i = 0; i < g.slots.size(); ++i) CopySlotPlacement(g.slots[i], s.slots[i]);
    // The wipe's source is a pointer between slots: stored as the slot number.
    for (size_t i = 0; i < s.slots.size(); ++i) {
        const Bitmap* b = s.slots[i].bitmap.get();
        if (!b || !b->wipeSource) continue;
        for (size_t j = 0; j < s.slots.size(); ++j)
            if (s.slots[j].bitmap.get() == b->wipeSource) s.slots[i].wipeSource = int16_t(j);
    }
    s.layerCount = g.layerCount;
    s.presentState = g.presentState;
    s.dirty = g.dirty;
    s.surfacesLost = g.surfacesLost;
    s.fullScreenFlag = g.fullScreenFlag;
    s.runningWipe = g.runningWipe;

    TextState& t = Text(m);
    for (size_t i = 0; i < s.fonts.size(); ++i)
        s.fontRealized[i] = s.fonts[i] && s.fonts[i]->handle;
    s.faces = t.faceList;
    s.hotspots = t.hotspots;
    s.choices = t.choices;
    s.skipMode = t.skipMode;
    s.drawBuffer = t.drawBuffer;
    s.inputBoxSlot = t.inputBoxSlot;
    s.inputResult = t.inputResult;

    AudioState& a = Audio(m);
    s.deviceOpen = a.deviceOpen;
    s.tablesCreated = a.tablesCreated;
    for (const Archive& ar : a.soundArchives)
        s.soundArchives.push_back(ar.IsOpen() ? ar.Name() : "");
    for (const SoundChannel& c : a.channels) {
        SnapshotChannel& o = s.channels.emplace_back();
        o.hasClip = c.clip != nullptr;
        o.slot = c.slot;
        o.entry = c.entry;
        o.plays = c.plays;
        o.state = c.state;
        o.fadeMode = c.fadeMode;
        o.fadeValue = c.fadeValue;
        o.volume = c.volume;
        o.pan = c.pan;
        if (c.clip) {
            o.filled = c.clip->filled;
            o.fillRetries = c.clip->fillRetries;
            if (SoundBuffer* b = c.clip->buffer.get()) {
                o.hasBuffer = true;
                o.playing = b->Status() != 0;
                o.looping = b->IsLooping();
                o.position = b->ExactPosition();
                o.bufferVolume = b->Volume();
                o.bufferPan = b->Pan();
            }
        }
    }
    s.fadeDeadline = a.fadeDeadline;
    if (a.cd) {
        s.hasCd = true;
        s.cdDeviceId = a.cd->deviceId;
        s.cdTrack = a.cd->track;
        s.cdOpen = a.cd->isOpen;
        s.cdTrackCount = a.cd->trackCount;
        s.cdRepeats = a.cd->repeats;
        s.cdLabel = a.cd->label;
        if (m.platform.cd && m.platform.cd->IsPlaying()) {
            s.cdPlaying = true;
            s.cdFrames = m.platform.cd->FramesPlayed();
        }
    }
    s.mixer = a.mixer;
    s.keyPath = Sys(m).keyPath;

    const Backlog& backlog = App(m).backlog;
    s.backlog = backlog.Entries();
    s.backlogOpenPages = backlog.OpenPagesBack();
    s.waitedSinceMessage = t.waitedSinceMessage;
}

}  // namespace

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

std::vector<uint8_t> TakeSnapshot(Machine& m, const SnapshotGame& game, uint64_t elapsedMs,
                                  uint16_t version) {
    // Deadlines were set from the game's clock, fast-forward's lead included.
    const uint32_t now = m.platform.clock ? m.NowMs() : 0;
    SnapshotImage s;
    s.header.version = version;
    s.header.engine = kEngineVersion;
    s.header.game = game.name;
    s.header.archiveHash = game.archiveHash;
    s.header.elapsedMs = elapsedMs;
    if (m.platform.clock) s.header.local = m.platform.clock->Local();
    s.header.thumbnail = Thumbnail(m);

    SnapshotWriter body;
    body.version = version;
    body.out.reserve(size_t(1) << 20);
    {
        Lender lend(m, s);
        FillImage(m, s);
        snapshot::VisitBody(body, s, now);
    }
    std::vector<uint8_t> packed = PackFast(body.out);

    SnapshotWriter file;
    file.Raw(const_cast<char*>(kMagic), sizeof kMagic);
    VisitHeader(file, s.header);
    uint32_t rawSize = uint32_t(body.out.size()), packedSize = uint32_t(packed.size());
    uint32_t crc = Crc32Of(packed);
    file.Num(rawSize);
    file.Num(packedSize);
    file.Num(crc);
    file.out.insert(file.out.end(), packed.begin(), packed.end());
    return std::move(file.out);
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

bool ReadSnapshot(std::span<const uint8_t> bytes, uint32_t now, const SnapshotGame* game,
                  SnapshotImage& out, std::string& error) {
    Envelope envelope;
    if (!ReadEnvelope(bytes, game, envelope, error)) return false;
    std::vector<uint8_t> body;
    if (!UnpackFast(bytes.subspan(envelope.bodyAt), envelope.rawSize, body)) {
        error = "damaged snapshot: the body is cut or changed";
        return false;
    }
    SnapshotReader reader(body, envelope.header.version);
    out = SnapshotImage{};
    out.header = std::move(envelope.header);
    snapshot::VisitBody(reader, out, now);
    if (reader.Ok() && !reader.AtEnd()) reader.Fail("bytes after the end mark");
    if (!reader.Ok()) {
        error = "damaged snapshot: " + reader.Error();
        return false;
    }
    // Cross-checks between sections.
    for (const SnapshotChannel& c : out.channels)
        if (c.hasClip && out.soundArchives[c.slot].empty()) {
            error = "damaged snapshot: a sound from an archive that is not open";
            return false;
        }
    if (out.inputBox &&
        (out.inputBoxSlot >= out.slots.size() || !out.slots[out.inputBoxSlot].bitmap)) {
        error = "damaged snapshot: an input box on an empty slot";
        return false;
    }
    if (out.systemOpen && (out.display.width == 0 || out.display.height == 0)) {
        error = "damaged snapshot: an open system without a picture size";
        return false;
    }
    return true;
}

namespace {

// An archive the snapshot names, opened as a script would open it.
bool OpenNamed(Machine& m, const std::string& name, Archive& out, std::string& error) {
    if (name.empty()) return true;  // closed when the snapshot was taken
    std::optional<std::string> path = m.GamePath(name);
    if (!path || !out.Open(m.platform.host->ReadFile(*path, name))) {
        error = "the game file " + name + " the snapshot needs cannot be opened";
        return false;
    }
    out.SetName(name);
    return true;
}

// Everything the snapshot needs from the game folder, opened before anything
// of the machine changes.
struct Prepared {
    std::array<Archive, kDataArchiveCount> dataArchives;
    std::vector<Archive> imageArchives;
    std::vector<Archive> soundArchives;
    std::vector<std::unique_ptr<SoundClip>> clips;
};

bool Prepare(Machine& m, const SnapshotImage& s, Prepared& p, std::string& error) {
    for (size_t i = 0; i < s.dataArchives.size(); ++i)
        if (!OpenNamed(m, s.dataArchives[i], p.dataArchives[i], error)) return false;
    p.imageArchives.resize(s.imageArchives.size());
    for (size_t i = 0; i < s.imageArchives.size(); ++i)
        if (!OpenNamed(m, s.imageArchives[i], p.imageArchives[i], error)) return false;
    p.soundArchives.resize(s.soundArchives.size());
    for (size_t i = 0; i < s.soundArchives.size(); ++i)
        if (!OpenNamed(m, s.soundArchives[i], p.soundArchives[i], error)) return false;
    for (const SnapshotChannel& c : s.channels) {
        std::unique_ptr<SoundClip> clip;
        if (c.hasClip) {
            clip = LoadSoundClip(m, p.soundArchives[c.slot], c.entry);
            if (!clip) {
                error = "the sound entry " + std::to_string(c.entry) + " of " +
                        s.soundArchives[c.slot] + " the snapshot needs cannot be loaded";
                return false;
            }
            if (c.hasBuffer != (clip->buffer != nullptr)) {
                error = "the sound entry " + std::to_string(c.entry) + " of " +
                        s.soundArchives[c.slot] + " is not the one the snapshot played";
                return false;
            }
        }
        p.clips.push_back(std::move(clip));
    }
    return true;
}

void ApplyMachine(Machine& m, SnapshotImage& s, Prepared& p) {
    m.tasks = s.tasks;
    m.activeMask = s.activeMask;
    m.errorFlag = s.errorFlag;
    m.currentOpcode = s.currentOpcode;
    m.previousOpcode = s.previousOpcode;
    m.randomState = s.randomState;
    m.globals = s.globals;
    m.strings = s.strings;
    m.haveTurn = true;
    for (size_t i = 0; i < p.dataArchives.size(); ++i)
        m.dataArchives[i] = std::move(p.dataArchives[i]);
    for (size_t i = 0; i < s.blocks.size(); ++i) {
        m.blocks[i].reset();
        if (!s.blocks[i]) continue;
        m.blocks[i] = std::make_unique<PackedBlock>();
        m.blocks[i]->Adopt(std::move(*s.blocks[i]));
    }
}

// `keptWindow`: the display stayed through the restore, in the mode the
// player has it; the scripts read that mode, so the flag follows it too.
void ApplyGraphics(Machine& m, SnapshotImage& s, Prepared& p, bool keptWindow) {
    GfxState& g = Gfx(m);
    const uint8_t fullScreenFlag = keptWindow ? g.fullScreenFlag : s.fullScreenFlag;
    if (!keptWindow && s.display.mode == 1) SetFullScreen(m, true);
    DisplayDevice& d = *g.display;
    d.usable = s.display.usable;
    d.view = s.display.view;
    d.offscreenPath = s.display.offscreenPath;
    d.windowX = s.display.windowX;
    d.windowY = s.display.windowY;
    g.imageArchives = std::move(p.imageArchives);
    g.slots.resize(s.slots.size());
    for (size_t i = 0; i < s.slots.size(); ++i) {
        CopySlotPlacement(s.slots[i], g.slots[i]);
        g.slots[i].bitmap = std::move(s.slots[i].bitmap);
    }
    for (size_t i = 0; i < s.slots.size(); ++i)
        if (Bitmap* b = g.slots[i].bitmap.get())
            b->wipeSource =
                s.slots[i].wipeSource >= 0 ? g.SlotBitmap(s.slots[i].wipeSource) : nullptr;
    g.layerCount = s.layerCount;
    g.surfacesLost = s.surfacesLost;
    g.fullScreenFlag = fullScreenFlag;
    g.runningWipe = s.runningWipe;
}

void ApplyText(Machine& m, SnapshotImage& s) {
    TextState& t = Text(m);
    for (size_t i = 0; i < s.fonts.size(); ++i) {
        t.fontSlots[i] = std::move(s.fonts[i]);
        if (!t.fontSlots[i] || !s.fontRealized[i]) continue;
        // The realised font is made again from the slot's fields; the slot
        // keeps its own "changed" mark.
        uint8_t changed = t.fontSlots[i]->changed;
        RealizeFont(m, uint8_t(i));
        t.fontSlots[i]->changed = changed;
    }
    t.faceList = std::move(s.faces);
    t.hotspots = s.hotspots;
    t.choices = s.choices;
    t.skipMode = s.skipMode;
    t.drawBuffer = s.drawBuffer;
    t.inputResult = s.inputResult;
    t.inputBoxSlot = s.inputBoxSlot;
    if (s.inputBox) {
        const InputBox& b = *s.inputBox;
        // Opening starts text entry and places the composition window; the
        // box's state is then the snapshot's.
        t.inputBox.reset();
        if (OpenInputBox(m, s.inputBoxSlot, b.fontSlot, b.x, b.y, b.maxLength, "")) {
            *t.inputBox = b;
            t.inputBox->font = GetFontHandle(m, b.fontSlot);
            if (!b.active && m.platform.textInput) m.platform.textInput->Stop();
        }
    }
}

void ApplyAudio(Machine& m, SnapshotImage& s, Prepared& p) {
    AudioState& a = Audio(m);
    if (s.tablesCreated) {
        ReleaseSoundChannels(m);
        CreateSoundChannels(m, uint8_t(std::max<size_t>(s.soundArchives.size(), 1)),
                            uint8_t(std::max<size_t>(s.channels.size(), 1)));
        a.soundArchives = std::move(p.soundArchives);
        a.channels.resize(s.channels.size());
        for (size_t i = 0; i < s.channels.size(); ++i) {
            const SnapshotChannel& from = s.channels[i];
            SoundChannel& to = a.channels[i];
            to.slot = from.slot;
            to.entry = from.entry;
            to.plays = from.plays;
            to.state = from.state;
            to.fadeMode = from.fadeMode;
            to.fadeValue = from.fadeValue;
            to.volume = from.volume;
            to.pan = from.pan;
            to.clip = std::move(p.clips[i]);
            if (!to.clip) continue;
            SoundClip& clip = *to.clip;
            clip.filled = from.filled;
            clip.fillRetries = from.fillRetries;
            if (SoundBuffer* b = clip.buffer.get()) {
                if (clip.filled != 0) b->Write(clip.Samples());
                b->SetVolume(from.bufferVolume);
                b->SetPan(from.bufferPan);
                b->SetExactPosition(from.position);
                if (from.playing) b->Play(from.looping);
            }
        }
    }
    a.fadeDeadline = s.fadeDeadline;
    if (a.cd && s.hasCd) {
        if (s.cdOpen && !a.cd->isOpen) a.cd->OpenCd();
        a.cd->deviceId = s.cdDeviceId;
        a.cd->track = s.cdTrack;
        a.cd->trackCount = s.cdTrackCount;
        a.cd->repeats = s.cdRepeats;
        a.cd->label = s.cdLabel;
        if (s.cdPlaying && m.platform.cd) m.platform.cd->PlayFrom(s.cdTrack, s.cdFrames);
    }
    // The lines as the game left them; what SetupMixer saved stays the
    // snapshot's, so the end of the run restores the player's own values.
    for (int line = 0; line < kMixerLineCount; ++line) {
        if (s.mixer.hasLine[size_t(line)])
            SetLineVolume(m, line, int32_t(s.mixer.volume[size_t(line)]));
        if (s.mixer.hasMute[size_t(line)]) SetLineMute(m, line, s.mixer.mute[size_t(line)] != 0);
    }
    a.mixer = s.mixer;
}

}  // namespace

bool ApplySnapshot(Machine& m, SnapshotImage& s, std::string& error) {
    Prepared p;
    if (!Prepare(m, s, p, error)) return false;
    // The player's window stays through a restore when it can; otherwise the
    // system is closed and opened again, as the scripts would do it.
    const bool keepWindow =
        s.systemOpen && SystemKeepsWindowFor(m, s.display.width, s.display.height);
    if (keepWindow)
        SystemCloseBehindWindow(m);
    else if (SystemIsOpen(m))
        SystemClose(m);
    ApplyMachine(m, s, p);
    if (s.systemOpen) {
        if (keepWindow) {
            SystemReopenBehindWindow(m, uint8_t(s.imageArchives.size()), uint8_t(s.slots.size()),
                                     s.discLabel);
        } else if (!SystemOpen(m, false, s.display.width, s.display.height,
                               uint8_t(s.imageArchives.size()), uint8_t(s.slots.size()),
                               s.discLabel)) {
            error = "the window or the display for the snapshot cannot be opened";
            return false;
        }
        if (MainWindow* w = App(m).mainWindow.get()) w->SetTitle(s.title);
        ApplyGraphics(m, s, p, keepWindow);
        ApplyText(m, s);
        ApplyAudio(m, s, p);
    }
    Sys(m).keyPath = s.keyPath;
    if (s.header.version >= 3) {
        App(m).backlog.Replace(std::move(s.backlog), s.backlogOpenPages);
        Text(m).waitedSinceMessage = s.waitedSinceMessage;
    }
    m.window.inputEvents = s.inputEvents;
    if (!m.SetMousePosition(s.mouseX, s.mouseY)) {
        m.window.mouseX = s.mouseX;
        m.window.mouseY = s.mouseY;
    }
    // The screen shows the composed picture, as it did when the snapshot was
    // taken; what changed since then is still waiting in the dirty state.
    GfxState& g = Gfx(m);
    if (g.display && !g.surfacesLost)
        if (Bitmap* screen = g.SlotBitmap(0); screen && screen->HasPixels())
            PresentBitmap(m, *screen);
    g.presentState = s.presentState;
    g.dirty = s.dirty;
    return true;
}

bool WriteSnapshotFile(const std::string& path, std::span<const uint8_t> bytes) {
    return WriteFileReplacing(path, bytes);
}

bool ReadSnapshotFile(const std::string& path, std::vector<uint8_t>& out, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        error = "cannot open the snapshot " + path;
        return false;
    }
    out.clear();
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        out.insert(out.end(), chunk, chunk + n);
        if (out.size() > kSnapshotFileLimit) break;
    }
    bool bad = std::ferror(f) != 0;
    std::fclose(f);
    if (bad || out.size() > kSnapshotFileLimit) {
        error = "cannot read the snapshot " + path;
        return false;
    }
    return true;
}
