#pragma once
#include <cstdint>

struct Machine;
struct PictureRect;
class Bitmap;

// The display device: the picture's size, the mode and the view rectangle,
// presented through the platform Screen.
struct DisplayDevice {
    // False once the display could not be set up ("draw" was released): every
    // operation then does nothing for the rest of the run.
    bool usable = true;
    int mode = -1;  // DisplayMode: -1 closed, 0 windowed, 1 full screen
    uint16_t width = 0, height = 0;
    struct View {
        uint16_t x = 0, y = 0, width = 0, height = 0;
    } view;                     // ViewRect: the part of the picture shown, stretched to the display
    bool offscreenPath = true;  // PresentTarget: staged (true) or direct
    int windowX = -1, windowY = -1;
};

// SystemOpen's graphics part: the display device, the bookkeeping reset, the
// display opened (always windowed first in practice), the image-archive and
// bitmap slot tables. False when the system is open already or the display cannot be set up (what
// was made stays for CloseGraphics).
bool OpenGraphics(Machine& m, bool fullScreen, int width, int height, uint8_t imageArchiveCount,
                  uint8_t bitmapSlotCount);
// A restore on the display that stays: the slot tables and the picture's
// bookkeeping start again as OpenGraphics leaves them; the device, its size
// and its mode are kept.
void ReopenGraphicsOnDisplay(Machine& m, uint8_t imageArchiveCount, uint8_t bitmapSlotCount);
// SystemClose's graphics part: image archives, slot bitmaps, then the display.
void CloseGraphics(Machine& m);

// Device operations.
bool OpenDisplay(Machine& m, bool fullScreen, uint16_t width, uint16_t height);
void CloseSurfaces(Machine& m);
void PlaceWindow(Machine& m);
bool ToggleFullScreen(Machine& m, bool wantFullScreen);
void SetDeviceViewRect(DisplayDevice& d, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
// False when the display was lost while presenting.
bool PresentBitmap(Machine& m, const Bitmap& bitmap);
// The same when only `changed` (rows from the top) differs from the last presentation.
bool PresentChangedPart(Machine& m, const Bitmap& bitmap, const PictureRect& changed);
bool RestoreSurfaces(Machine& m);

// Module operations: each does nothing (false, 0) while no display exists.
void SetViewRect(Machine& m, uint16_t x, uint16_t y, uint16_t width, uint16_t height);
void SelectPresentPath(Machine& m, bool offscreen);
bool SetFullScreen(Machine& m, bool wantFullScreen);
bool IsFullScreen(Machine& m);
// True while the display is open and shows a picture of this size.
bool DisplayShows(Machine& m, uint16_t width, uint16_t height);
void RecenterWindow(Machine& m);
