#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/screen.h"

struct Machine;
class Bitmap;

// Presentation bookkeeping: what changed since the last frame, the composition
// of the layers onto slot 0 and the copy of slot 0 to the display. Each does
// nothing (false, 0) while no display exists.

// The frame's present: the layers composed as PresentState says, then shown.
// False when the display cannot present (lost and not restored).
bool PresentFrame(Machine& m);
bool ComposeAndPresent(Machine& m);
// The part of slot 0 that the composition of a dirty frame redraws: the dirty
// box one pixel wider and taller, rows from the top.
PictureRect ComposedPart(Machine& m);

// The frame's present for what the engine shows over the game without drawing
// into it (its panels and marks). When the frame has something to show (the
// game's picture changed, or `coverChanged`), the layers are composed onto
// slot 0 and `cover` is given slot 0 and, when only part of it was composed
// again (and the cover did not change), that part; it returns the picture to
// show in slot 0's place (slot 0 itself, or one of its size) and the part of it
// that changed (none: all of it). The present's bookkeeping is then done as if
// slot 0 had been shown. A slot 0 without pixels is presented as PresentFrame
// does, without the cover. False as PresentFrame.
struct CoveredPicture {
    const Bitmap* picture;
    std::optional<PictureRect> changed;
};
using PictureCover =
    std::function<CoveredPicture(const Bitmap& screen, const PictureRect* composed)>;
bool PresentCovered(Machine& m, bool coverChanged, const PictureCover& cover);
// Shows a picture of slot 0's size again as it was presented last (the
// window's repaint of what the cover drew), without composing; nothing while no
// display exists or it is lost.
void RepaintCovered(Machine& m, const Bitmap& shown);
// Recomposes slot 0 from the visible layers as PresentState says, without presenting.
void ComposeLayers(Machine& m);
void AddDirtyRect(Machine& m, uint8_t layer, int x, int y, int width, int height);
void MarkLayerChanged(Machine& m, uint8_t layer);
void SetLayerCount(Machine& m, uint8_t count);
bool SetLayerVisible(Machine& m, uint8_t slot, uint8_t visible);
// Shows a slot's picture again without recomposing (the window's repaint).
bool RepaintSlot(Machine& m, uint8_t slot);
int EnsureSurfaces(Machine& m);  // 0 no display, 1 usable, 2 lost
