#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/bitmap.h"
#include "platform/screen.h"
#include "platform/window.h"

struct Machine;

// What the engine itself shows over the game: drawn onto a copy of the
// composed picture when it is presented, never into the game's slots, layers
// or surfaces, so the game's picture is the same with or without it.

// A panel the player opens (the backlog, the slot menu). While one is open the
// game is paused: no frame runs a task and the game clock stands still, so a
// timed wait, a reveal or a wipe has the same time left once it closes; every
// input goes to the panel and none reaches the game.
class OverlayPanel {
public:
    virtual ~OverlayPanel() = default;
    enum class Answer { Kept, Redraw, Close };
    // Draws the panel onto `picture`, a copy of the picture the game presented.
    virtual void Draw(Machine& m, Bitmap& picture) = 0;
    // One input message (a key, a button, the wheel, the pointer). What it
    // asks of the game (a snapshot taken or restored) it asks as a request
    // that the message loop carries out between two frames.
    virtual Answer Take(Machine& m, const WindowMessage& msg) = 0;
    // At the start of every frame while it is open (the slot menu lists its
    // slots again once a snapshot it asked for has been taken).
    virtual Answer BeforeFrame(Machine&) { return Answer::Kept; }
};

// A small mark over the running game (the auto-mode indicator): it pauses
// nothing and takes no input. Hidden while a panel is open.
class OverlayMark {
public:
    virtual ~OverlayMark() = default;
    virtual bool Shown(Machine& m) const = 0;
    // The part of a picture of this size the mark draws on.
    virtual PictureRect Area(int width, int height) const = 0;
    virtual void Draw(Machine& m, Bitmap& picture) = 0;
};

// The overlays of the running engine, held by AppState.
struct OverlayState {
    std::unique_ptr<OverlayPanel> panel;  // the open panel; null when none
    std::vector<std::unique_ptr<OverlayMark>> marks;
    bool redraw = false;            // the panel changed since it was last drawn
    bool shownLast = false;         // the last present showed something over the picture
    bool panelLast = false;         // ... a panel
    uint32_t marksLast = 0;         // ... these marks (a bit each)
    std::unique_ptr<Bitmap> shown;  // the copy of slot 0 that was presented
};

// Opens a panel over the game (one at a time: an open one is closed).
void OpenPanel(Machine& m, std::unique_ptr<OverlayPanel> panel);
// A panel is open: the game is paused.
bool PanelOpen(Machine& m);
void AddMark(Machine& m, std::unique_ptr<OverlayMark> mark);
// The window procedure's first look at a message while a panel is open: true
// when the panel took it. Everything the player does is taken except Ctrl
// (the reading assists keep track of it, so fast-forward does not stick);
// painting, closing, CD notices and the like go on as usual.
bool OverlaysTake(Machine& m, const WindowMessage& msg);
// At the start of a frame, before it looks whether the game is paused: the
// open panel's BeforeFrame.
void PanelBeforeFrame(Machine& m);
// The frame's present: the game's picture as PresentFrame shows it, with the
// open panel or the shown marks drawn over a copy of it. Without either (and
// when the last present had none) it is exactly PresentFrame.
bool PresentWithOverlays(Machine& m);
// While overlays are shown: the picture as last presented, overlays included
// (the window's repaint, the picture again after a change of mode). False,
// doing nothing, while none is shown.
bool RepaintOverlays(Machine& m);
