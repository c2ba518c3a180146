#pragma once
// The body of a snapshot file: its sections in the order of the file, each
// one folder's field list. Adding a field is a line in that folder's list
// (vm/vm_snapshot.h, gfx/gfx_snapshot.h, text/text_snapshot.h,
// audio/audio_snapshot.h, sys/sys_snapshot.h, app/player/backlog_snapshot.h).
#include <string>

#include "app/player/backlog_snapshot.h"
#include "audio/audio_snapshot.h"
#include "gfx/gfx_snapshot.h"
#include "sys/sys_snapshot.h"
#include "text/text_snapshot.h"
#include "vm/vm_snapshot.h"

namespace snapshot {

// The system as the engine opened it: whether it was open, the window's
// title and the disc's label (what SystemOpen is given again).
struct SystemRecord {
    bool open = false;
    std::string title;
    std::string discLabel;
};

template <class IO>
void Visit(IO& io, SystemRecord& s) {
    io.Flag(s.open);
    io.Str(s.title, kNameLimit);
    io.Str(s.discLabel, kNameLimit);
}

// The states a body is written from, read into (fresh ones) or moved into
// (the running engine's).
struct States {
    Machine& vm;
    SystemRecord& system;
    GfxState& gfx;
    TextState& text;
    TextDevices& textDevices;
    AudioState& audio;
    SoundDevices& sound;
    SysState& sys;
    Backlog& backlog;
};

enum class Section { Tasks, Blocks, Graphics, Text, Sound, Registry, Backlog };
inline constexpr Section kSections[] = {Section::Tasks,  Section::Blocks, Section::Graphics,
                                        Section::Text,   Section::Sound,  Section::Registry,
                                        Section::Backlog};

template <class IO>
void VisitSection(IO& io, Section section, const States& s, uint32_t now) {
    switch (section) {
        case Section::Tasks:
            io.Tag("TASK");
            return VisitTasks(io, s.vm, now);
        case Section::Blocks:
            io.Tag("BLKS");
            return VisitBlocks(io, s.vm);
        case Section::Graphics:
            io.Tag("GFX ");
            Visit(io, s.system);
            return Visit(io, s.gfx, now);
        case Section::Text:
            io.Tag("TEXT");
            return Visit(io, s.text, s.textDevices, now);
        case Section::Sound:
            io.Tag("SND ");
            return Visit(io, s.audio, s.sound, now);
        case Section::Registry:
            io.Tag("REG ");
            return Visit(io, s.sys);
        case Section::Backlog:
            io.Tag("BLOG", kBacklogField);
            return Visit(io, s.backlog, s.text.waitedSinceMessage);
    }
}

template <class IO>
void VisitBody(IO& io, const States& s, uint32_t now) {
    for (Section section : kSections) VisitSection(io, section, s, now);
    io.Tag("END ");
}

}  // namespace snapshot
