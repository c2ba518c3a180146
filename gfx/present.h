#pragma once
#include <cstdint>

struct Machine;

// Presentation bookkeeping: what changed since the last frame, the composition
// of the layers onto slot 0 and the copy of slot 0 to the display. Each does
// nothing (false, 0) while no display exists.

// The frame's present: the layers composed as PresentState says, then shown.
// False when the display cannot present (lost and not restored).
bool PresentFrame(Machine& m);
bool ComposeAndPresent(Machine& m);
// Recomposes slot 0 from the visible layers as PresentState says, without presenting.
void ComposeLayers(Machine& m);
void AddDirtyRect(Machine& m, uint8_t layer, int x, int y, int width, int height);
void MarkLayerChanged(Machine& m, uint8_t layer);
void SetLayerCount(Machine& m, uint8_t count);
bool SetLayerVisible(Machine& m, uint8_t slot, uint8_t visible);
// Shows a slot's picture again without recomposing (the window's repaint).
bool RepaintSlot(Machine& m, uint8_t slot);
int EnsureSurfaces(Machine& m);  // 0 no display, 1 usable, 2 lost
