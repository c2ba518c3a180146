#pragma once
#include <cstdint>

struct Machine;
struct PictureRect;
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
// For what the engine shows over the game without drawing into it: `shown`, a
// picture of slot 0's size, is presented in place of slot 0 (only `changed`
// when given), and the frame's present bookkeeping is done as if slot 0 had
// been shown. The caller composes first (ComposeLayers). False as PresentFrame.
bool PresentInPlaceOfScreen(Machine& m, const Bitmap& shown, const PictureRect* changed);
// Recomposes slot 0 from the visible layers as PresentState says, without presenting.
void ComposeLayers(Machine& m);
void AddDirtyRect(Machine& m, uint8_t layer, int x, int y, int width, int height);
void MarkLayerChanged(Machine& m, uint8_t layer);
void SetLayerCount(Machine& m, uint8_t count);
bool SetLayerVisible(Machine& m, uint8_t slot, uint8_t visible);
// Shows a slot's picture again without recomposing (the window's repaint).
bool RepaintSlot(Machine& m, uint8_t slot);
int EnsureSurfaces(Machine& m);  // 0 no display, 1 usable, 2 lost
