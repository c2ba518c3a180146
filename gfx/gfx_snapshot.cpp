#include "gfx/gfx_snapshot.h"

#include "gfx/display.h"

void ShowRestoredPicture(Machine& m) {
    GfxState& g = Gfx(m);
    // Presenting marks the picture shown; the snapshot's marks are put back.
    const uint8_t presentState = g.presentState;
    const DirtyRect dirty = g.dirty;
    if (g.display && !g.surfacesLost)
        if (Bitmap* screen = g.SlotBitmap(0); screen && screen->HasPixels())
            PresentBitmap(m, *screen);
    g.presentState = presentState;
    g.dirty = dirty;
}
