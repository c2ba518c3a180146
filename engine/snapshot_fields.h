/*
 * Turns a SnapshotImage into a fixed run of fields and back, with one function body for both
 * directions: the IO type decides whether a call emits a field or fills it. VisitBody drives the
 * rest and hands down now to the visitors that hold clock times. The order and width of the calls
 * are the format itself, so moving a call or changing a field's type changes what a file means.
 * Growable lists are preceded by a count and optional objects by a flag. A failed check does not
 * leave the function; the reader remembers the first error and later fields read as zero or empty.
 */
#pragma once
// The field lists of the snapshot format: one Visit per structure, run by
// SnapshotWriter to write and by SnapshotReader to read and check.
#include "engine/snapshot.h"
#include "engine/snapshot_io.h"

namespace snapshot {

// A time the engine compares with the clock: stored as its distance from now,
// so the snapshot resumes on any clock. A time cleared to 0 stays 0 (the
// rules count it as long passed).
template <class IO>
void Time(IO& io, uint32_t& t, uint32_t now) {
    uint8_t set = t != 0 ? 1 : 0;
    // The subtraction wraps modulo 2^32, so it holds across a clock overflow. With now = 1000, t =
    // 1250 is stored as 250 and t = 900 as -100; read back at now = 50000 they become 50250 and
    // 49900.
    int32_t rel = int32_t(t - now);
    io.Num(set);
    io.Num(rel);
    io.Check(set <= 1, "a time that is neither set nor cleared");
    // For a cleared time the stored distance is meaningless, so the flag alone decides that 0
    // comes back. When writing, the image's time is left as it was.
    if constexpr (IO::kReading) t = set ? now + uint32_t(rel) : 0;
}

// No element count is stored: N is part of the format, and a different array size shifts every
// field after it.
template <class IO, class T, size_t N>
void Nums(IO& io, std::array<T, N>& a) {
    for (T& v : a) io.Num(v);
}

// The text and cursor glyphs go out as whole buffers without a length, so a message takes the same
// number of bytes whatever it holds. VisitTask runs this once per task, as its last part.
template <class IO>
void VisitMessage(IO& io, MessageRecord& r) {
    io.Num(r.windowSlot);
    io.Num(r.backingSlot);
    io.Num(r.fontSlot);
    io.Num(r.revealSpeed);
    io.Num(r.revealFlags);
    // The local fixes the stored width at four bytes whatever the member's type. A position equal
    // to kTextBufferSize, just past the last byte, is accepted.
    uint32_t pointer = uint32_t(r.textPointer);
    io.Num(pointer);
    io.Check(pointer <= kTextBufferSize, "a message position past its text");
    r.textPointer = pointer;
    io.Raw(r.textBuffer.data(), r.textBuffer.size());
    io.Num(r.penX);
    io.Num(r.penY);
    io.Num(r.inputVariable);
    for (auto& g : r.cursorGlyphs) io.Raw(g.data(), g.size());
    io.Num(r.animationSlot);
    io.Num(r.markX);
    io.Num(r.markY);
    io.Num(r.markWidth);
    io.Num(r.markHeight);
    io.Num(r.backingX);
    io.Num(r.backingY);
    Nums(io, r.frameX);
    Nums(io, r.frameY);
}

// Takes the same number of bytes for each task: the stacks are coded in full, including entries
// above the current depth or count. The checks bound the values that index or measure tables, so a
// damaged file is refused.
template <class IO>
void VisitTask(IO& io, TaskRecord& t, uint32_t now) {
    io.Num(t.block);
    // A block slot is an index, so it must lie below the count, whereas the depths below may equal
    // their limit, which means a full stack.
    io.Check(t.block < kBlockSlotCount, "a task in a block slot beyond the table");
    io.Num(t.offset);
    io.Num(t.depth);
    io.Check(t.depth <= kStackDepth, "a task deeper than its stack");
    io.Num(t.state);
    // Value 8 is a hole in the otherwise continuous range of states, so the upper bound alone
    // would let it through.
    io.Check(t.state <= kInputBoxWait && t.state != 8, "a task in no known state");
    io.Num(t.waitCount);
    Time(io, t.waitTime, now);
    Nums(io, t.vars);
    io.Num(t.trapBlock);
    io.Num(t.trapOffset);
    io.Num(t.trapDepth);
    io.Check(t.trapDepth <= kStackDepth, "a trap deeper than the stack");
    io.Num(t.trapCause);
    io.Num(t.trapMask);
    Nums(io, t.savedBlock);
    Nums(io, t.savedOffset);
    Nums(io, t.loopCount);
    Nums(io, t.valueStack);
    io.Num(t.valueCount);
    io.Check(t.valueCount <= kValueStackSize, "a value stack fuller than its size");
    Time(io, t.stopwatchStart, now);
    VisitMessage(io, t.message);
}

// The size is read and bounded before the pixels, and the pixels are then measured against it. An
// empty pixel vector is allowed, for a bitmap that has a record but no picture.
template <class IO>
void VisitBitmap(IO& io, Bitmap& b, uint32_t now) {
    io.Bytes(b.bytes, kSnapshotFileLimit);
    io.Num(b.width);
    io.Num(b.height);
    // Both sides and their product are bounded, because two permitted sides can still multiply to
    // too many pixels. The product is taken in 64 bits so that it cannot wrap to a small number
    // and pass.
    io.Check(b.width <= kMaxBitmapSide && b.height <= kMaxBitmapSide &&
                 uint64_t(b.width) * b.height <= kMaxBitmapPixels,
             "a bitmap larger than any picture");
    io.Num(b.pixelCount);
    io.Num(b.stride);
    const uint64_t pixels = uint64_t(b.width) * b.height;
    io.Packed(b.pixels, kSnapshotFileLimit);
    io.Packed(b.mask, kSnapshotFileLimit);
    if (!b.pixels.empty()) {
        // Rows are packed at three bytes a pixel with no padding. A 5 by 4 bitmap needs pixelCount
        // 20, stride 15 and 60 bytes of pixels; its mask, if there is one, has one byte per pixel,
        // so 20.
        io.Check(b.pixelCount == pixels && b.stride == int(b.width) * 3 &&
                     b.pixels.size() == size_t(b.stride) * b.height,
                 "a bitmap whose pixels do not fit its size");
        io.Check(b.mask.empty() || b.mask.size() == pixels, "a mask that does not fit its bitmap");
    } else {
        // Without pixels, pixelCount and stride are not compared with the size; only the mask must
        // be empty too.
        io.Check(b.mask.empty(), "a mask without pixels");
    }
    Time(io, b.wipeTimer, now);
    io.Num(b.wipeKind);
    io.Num(b.wipeStep);
    Nums(io, b.glyphTint);
    io.Num(b.glyphFlag);
    io.Num(b.keyEnabled);
    Nums(io, b.keyColor);
    io.Num(b.replaceEnabled);
    Nums(io, b.replaceFrom);
    Nums(io, b.replaceTo);
    io.Num(b.opacityLevel);
    io.Num(b.smoothText);
    io.Num(b.wipeSpeed);
    io.Num(b.textStyle);
    io.Num(b.textColor);
    io.Num(b.backColor);
    io.Num(b.shadowColor);
    io.Num(b.shadowDx);
    io.Num(b.shadowDy);
    io.Num(b.marginX);
    io.Num(b.marginY);
    io.Num(b.cursorX);
    io.Num(b.cursorY);
    io.Num(b.lineStep);
    Nums(io, b.wipeRect);
    Nums(io, b.wipeColor);
    io.Num(b.wipeMaskValue);
}

// Runs only for a slot whose presence flag is set, after VisitBody has made the object on reading.
// The face name is stored as its full buffer.
template <class IO>
void VisitFont(IO& io, FontSlot& f) {
    io.Num(f.boxWidth);
    io.Num(f.boxHeight);
    io.Num(f.baseWidth);
    io.Num(f.baseHeight);
    io.Num(f.charSet);
    io.Num(f.outPrecision);
    io.Num(f.clipPrecision);
    io.Num(f.quality);
    io.Num(f.family);
    io.Num(f.pitch);
    io.Num(f.weight);
    io.Num(f.italic);
    io.Num(f.underline);
    io.Num(f.strikeOut);
    io.Num(f.escapement);
    io.Num(f.orientation);
    io.Raw(f.faceName.data(), f.faceName.size());
    io.Num(f.changed);
}

// Every item is coded without consulting definedMask, so a menu's length in the file does not
// depend on how many items are in use.
template <class IO>
void VisitHotspots(IO& io, HotspotMenu& h) {
    io.Num(h.definedMask);
    io.Num(h.current);
    io.Num(h.toggleMask);
    io.Num(h.resultVariable);
    io.Num(h.toggleVariable);
    io.Num(h.flags);
    io.Num(h.displaySlot);
    for (HotspotItem& i : h.items) {
        io.Num(i.sourceSlot);
        io.Num(i.x);
        io.Num(i.y);
        io.Num(i.plainX);
        io.Num(i.plainY);
        io.Num(i.markedX);
        io.Num(i.markedY);
        io.Num(i.plainHoverX);
        io.Num(i.plainHoverY);
        io.Num(i.markedHoverX);
        io.Num(i.markedHoverY);
        io.Num(i.width);
        io.Num(i.height);
    }
}

// As with the hotspots, all items are coded whatever definedMask holds, and each text fills its
// whole buffer however short it is.
template <class IO>
void VisitChoices(IO& io, ChoiceMenu& c) {
    io.Num(c.displaySlot);
    io.Num(c.fontSlot);
    io.Num(c.definedMask);
    io.Num(c.current);
    io.Num(c.resultVariable);
    Nums(io, c.textColors);
    Nums(io, c.backColors);
    Nums(io, c.shadowColors);
    io.Num(c.maxRight);
    io.Num(c.maxBottom);
    for (ChoiceItem& i : c.items) {
        io.Num(i.x);
        io.Num(i.y);
        io.Num(i.right);
        io.Num(i.bottom);
        io.Raw(i.text.data(), i.text.size());
    }
}

template <class IO>
void VisitInputBox(IO& io, InputBox& b, uint32_t now) {
    io.Num(b.pendingCode);
    io.Num(b.caret);
    io.Num(b.shownCaret);
    io.Raw(b.text.data(), b.text.size());
    // A zero in the last byte guarantees that a scan for the end of the text stops inside the
    // buffer.
    io.Check(b.text.back() == 0, "an input line without its end");
    // The caret may equal kInputBoxLimit, the place after the last character of a full line.
    io.Check(b.caret >= 0 && b.caret <= kInputBoxLimit, "an input caret outside its line");
    io.Num(b.x);
    io.Num(b.y);
    io.Num(b.maxLength);
    io.Check(b.maxLength <= kInputBoxLimit, "an input line longer than its limit");
    Time(io, b.blinkTime, now);
    io.Flag(b.caretVisible);
    io.Num(b.caretOffset);
    io.Num(b.boxHeight);
    io.Num(b.boxWidth);
    io.Flag(b.active);
    io.Flag(b.redraw);
    io.Num(b.fontSlot);
    io.Num(b.changedLeft);
    io.Num(b.changedTop);
    io.Num(b.changedRight);
    io.Num(b.changedBottom);
}

// Checks only what the channel can tell by itself. Whether its slot names an existing archive is
// checked in VisitBody, where the archive count is known.
template <class IO>
void VisitChannel(IO& io, SnapshotChannel& c) {
    io.Flag(c.hasClip);
    io.Num(c.slot);
    io.Num(c.entry);
    io.Num(c.plays);
    io.Num(c.state);
    io.Check(c.state <= 2, "a sound channel in no known state");
    io.Num(c.fadeMode);
    io.Check(c.fadeMode >= 0 && c.fadeMode <= 2, "a sound fade of no known kind");
    io.Num(c.fadeValue);
    io.Num(c.volume);
    io.Num(c.pan);
    io.Num(c.filled);
    io.Num(c.fillRetries);
    io.Flag(c.hasBuffer);
    io.Flag(c.playing);
    io.Flag(c.looping);
    io.Num(c.position);
    io.Num(c.bufferVolume);
    io.Num(c.bufferPan);
    io.Check(c.bufferVolume >= -10000 && c.bufferVolume <= 0, "a sound volume out of range");
    io.Check(c.bufferPan >= -10000 && c.bufferPan <= 10000, "a sound pan out of range");
}

template <class IO>
void VisitMixer(IO& io, MixerVolume& v) {
    io.Num(v.deviceIndex);
    io.Flag(v.ready);
    // Bools go through Flag and not Nums: the number coding relies on std::make_unsigned, which
    // does not accept bool. Flag also refuses any byte other than 0 or 1.
    for (bool& b : v.hasLine) io.Flag(b);
    for (bool& b : v.hasMute) io.Flag(b);
    Nums(io, v.volume);
    Nums(io, v.mute);
    Nums(io, v.savedVolume);
    Nums(io, v.savedMute);
}

// Used for the speaker and for each line of a page. The reader refuses a text above 65536 bytes
// before allocating it; the writer does not apply the limit.
template <class IO>
void VisitBacklogLine(IO& io, BacklogEntry::Line& line) {
    io.Str(line.text, 1u << 16);
    io.Num(line.fontSlot);
    io.Check(line.fontSlot < kFontSlotCount, "a backlog line in a font slot beyond the table");
}

// Codes the pages, then the open page values, which are checked against the page count, so the
// pages must come first.
template <class IO>
void VisitBacklog(IO& io, SnapshotImage& s) {
    uint32_t entries = uint32_t(s.backlog.size());
    io.Num(entries);
    io.Check(entries <= Backlog::kCapacity, "a backlog longer than the engine keeps");
    // Check records the failure but execution goes on, so the size must depend on Ok(). Otherwise
    // a damaged count such as 4294967295 would be allocated. The loop then runs over the
    // container, which is empty after a failure.
    if constexpr (IO::kReading) s.backlog.resize(io.Ok() ? entries : 0);
    for (BacklogEntry& e : s.backlog) {
        VisitBacklogLine(io, e.speaker);
        uint32_t lines = uint32_t(e.lines.size());
        io.Num(lines);
        io.Check(lines <= 65536, "a backlog page of more lines than a file holds");
        if constexpr (IO::kReading) e.lines.resize(io.Ok() ? lines : 0);
        for (BacklogEntry::Line& line : e.lines) VisitBacklogLine(io, line);
        io.Str(e.archive, 1024);
        io.Num(e.entry);
        io.Num(e.offset);
        io.Flag(e.revealed);
    }
    uint32_t tasks = uint32_t(s.backlogOpenPages.size());
    io.Num(tasks);
    io.Check(tasks <= kTaskCount, "backlog pages of more tasks than the machine has");
    if constexpr (IO::kReading) s.backlogOpenPages.resize(io.Ok() ? tasks : 0);
    for (uint32_t& back : s.backlogOpenPages) {
        io.Num(back);
        // The value may equal the number of entries: with 10 pages, 0 to 10 pass and 11 fails.
        io.Check(back <= entries, "an open backlog page beyond the backlog");
    }
    for (bool& waited : s.waitedSinceMessage) io.Flag(waited);
}

// The body: everything after the header, in this order.
template <class IO>
void VisitBody(IO& io, SnapshotImage& s, uint32_t now) {
    constexpr uint32_t kNameLimit = 1024;
    io.Tag("TASK");
    for (TaskRecord& t : s.tasks) VisitTask(io, t, now);
    io.Num(s.activeMask);
    io.Num(s.errorFlag);
    io.Check(s.errorFlag <= 2, "a machine in no known run state");
    io.Num(s.currentOpcode);
    io.Num(s.previousOpcode);
    io.Num(s.randomState);
    Nums(io, s.globals);
    for (StringVariable& v : s.strings) {
        io.Raw(v.text.data(), v.text.size());
        // Checked on the last byte only; an earlier zero may end the text sooner.
        io.Check(v.text.back() == 0, "a string variable without its end");
    }
    io.Num(s.inputEvents);
    io.Num(s.mouseX);
    io.Num(s.mouseY);

    io.Tag("BLKS");
    for (std::string& name : s.dataArchives) io.Str(name, kNameLimit);
    for (auto& block : s.blocks) {
        bool present = block.has_value();
        io.Flag(present);
        // The block must exist before Bytes can fill it. An absent block is not reset here, so
        // reading expects a fresh image; the same holds for the bitmaps, fonts and input box
        // below.
        if constexpr (IO::kReading) {
            if (present) block.emplace();
        }
        if (present && block) io.Bytes(*block, kSnapshotFileLimit);
    }

    io.Tag("GFX ");
    io.Flag(s.systemOpen);
    io.Str(s.title, kNameLimit);
    io.Str(s.discLabel, kNameLimit);
    io.Flag(s.display.usable);
    io.Num(s.display.mode);
    io.Check(s.display.mode >= -1 && s.display.mode <= 1, "a display in no known mode");
    io.Num(s.display.width);
    io.Num(s.display.height);
    io.Num(s.display.view.x);
    io.Num(s.display.view.y);
    io.Num(s.display.view.width);
    io.Num(s.display.view.height);
    io.Flag(s.display.offscreenPath);
    io.Num(s.display.windowX);
    io.Num(s.display.windowY);
    uint32_t archives = uint32_t(s.imageArchives.size());
    io.Num(archives);
    io.Check(archives <= 255, "more image archives than a script can make");
    if constexpr (IO::kReading) s.imageArchives.resize(io.Ok() ? archives : 0);
    for (std::string& name : s.imageArchives) io.Str(name, kNameLimit);
    uint32_t slots = uint32_t(s.slots.size());
    io.Num(slots);
    io.Check(slots <= 255, "more bitmap slots than a script can make");
    if constexpr (IO::kReading) s.slots.resize(io.Ok() ? slots : 0);
    for (SnapshotSlot& slot : s.slots) {
        io.Num(slot.visible);
        io.Num(slot.dstX);
        io.Num(slot.dstY);
        io.Num(slot.viewWidth);
        io.Num(slot.viewHeight);
        io.Num(slot.srcX);
        io.Num(slot.srcY);
        io.Num(slot.logicalWidth);
        io.Num(slot.logicalHeight);
        io.Num(slot.wipeSource);
        // -1 stands for no source. The cast keeps the comparison signed, since -1 against an
        // unsigned count would become a huge number and fail. Comparing with the count also lets a
        // slot name one that is read later.
        io.Check(slot.wipeSource >= -1 && slot.wipeSource < int(slots),
                 "a wipe from a slot beyond the table");
        bool present = slot.bitmap != nullptr;
        io.Flag(present);
        if constexpr (IO::kReading) {
            if (present) slot.bitmap = std::make_unique<Bitmap>();
        }
        if (present && slot.bitmap) VisitBitmap(io, *slot.bitmap, now);
    }
    io.Num(s.layerCount);
    // With slots present the layer count must stay below their number, so 8 slots allow at most 7
    // layers; an empty table allows only 0.
    io.Check(slots == 0 ? s.layerCount == 0 : s.layerCount < slots,
             "more layers than bitmap slots");
    io.Num(s.presentState);
    io.Check(s.presentState <= kPresentDirty, "a present state of no known kind");
    io.Num(s.dirty.left);
    io.Num(s.dirty.top);
    io.Num(s.dirty.right);
    io.Num(s.dirty.bottom);
    io.Num(s.surfacesLost);
    io.Num(s.fullScreenFlag);
    io.Num(s.runningWipe);
    // Without any slots, only -1 passes.
    io.Check(s.runningWipe >= -1 && s.runningWipe < int(slots),
             "a wipe into a slot beyond the table");

    io.Tag("TEXT");
    for (size_t i = 0; i < s.fonts.size(); ++i) {
        bool present = s.fonts[i] != nullptr;
        io.Flag(present);
        // Stored for every slot, even one without a font, so it must stay outside the presence
        // test.
        io.Flag(s.fontRealized[i]);
        if constexpr (IO::kReading) {
            if (present) s.fonts[i] = std::make_unique<FontSlot>();
        }
        if (present && s.fonts[i]) VisitFont(io, *s.fonts[i]);
    }
    uint32_t faces = uint32_t(s.faces.size());
    io.Num(faces);
    io.Check(faces <= 65536, "a face list longer than any system has");
    if constexpr (IO::kReading) s.faces.resize(io.Ok() ? faces : 0);
    for (FaceEntry& f : s.faces) {
        io.Raw(f.name.data(), f.name.size());
        io.Num(f.family);
        io.Num(f.width);
        io.Num(f.height);
    }
    for (HotspotMenu& h : s.hotspots) VisitHotspots(io, h);
    for (ChoiceMenu& c : s.choices) VisitChoices(io, c);
    io.Num(s.skipMode);
    io.Raw(s.drawBuffer.data(), s.drawBuffer.size());
    bool box = s.inputBox != nullptr;
    io.Flag(box);
    if constexpr (IO::kReading) {
        if (box) s.inputBox = std::make_unique<InputBox>();
    }
    if (box && s.inputBox) VisitInputBox(io, *s.inputBox, now);
    io.Num(s.inputBoxSlot);
    io.Raw(s.inputResult.data(), s.inputResult.size());

    io.Tag("SND ");
    io.Flag(s.deviceOpen);
    io.Flag(s.tablesCreated);
    uint32_t soundArchives = uint32_t(s.soundArchives.size());
    io.Num(soundArchives);
    io.Check(soundArchives <= 255, "more sound archives than a script can make");
    if constexpr (IO::kReading) s.soundArchives.resize(io.Ok() ? soundArchives : 0);
    for (std::string& name : s.soundArchives) io.Str(name, kNameLimit);
    uint32_t channels = uint32_t(s.channels.size());
    io.Num(channels);
    io.Check(channels <= 255, "more sound channels than a script can make");
    if constexpr (IO::kReading) s.channels.resize(io.Ok() ? channels : 0);
    for (SnapshotChannel& c : s.channels) {
        VisitChannel(io, c);
        // A channel without a clip may carry any slot number, as it refers to no archive.
        io.Check(!c.hasClip || c.slot < soundArchives, "a sound from an archive beyond the table");
    }
    Time(io, s.fadeDeadline, now);
    io.Flag(s.hasCd);
    io.Num(s.cdDeviceId);
    io.Num(s.cdTrack);
    io.Flag(s.cdOpen);
    io.Num(s.cdTrackCount);
    io.Num(s.cdRepeats);
    io.Str(s.cdLabel, kNameLimit);
    io.Flag(s.cdPlaying);
    io.Num(s.cdFrames);
    VisitMixer(io, s.mixer);

    io.Tag("REG ");
    io.Str(s.keyPath, 4096);
    // A body of an earlier version has no backlog, and reading one leaves the image's backlog
    // untouched. Writer and reader must agree on the version here, or the next tag will not match.
    if (io.Version() >= 3) {
        io.Tag("BLOG");
        VisitBacklog(io, s);
    }
    // The reader compares these four bytes, so fields that slipped out of step since the last tag
    // are caught here. Bytes after the mark are not looked at; the reader's AtEnd tells whether
    // there are some.
    io.Tag("END ");
}

}  // namespace snapshot
