#pragma once
#include <cstdint>

struct Machine;
class Bitmap;

// WipeKind values: what StepWipe does with the bitmap of the running wipe.
enum WipeKind : int {
    kWipeDither = 0,
    kWipeRows8 = 1,
    kWipeColumns8 = 2,
    kWipeColorDither = 3,
    kWipeColorRows8 = 4,
    kWipeColorColumns8 = 5,
    kWipeDitherAlt = 6,
    kWipeRows16 = 7,
    kWipeColumns16 = 8,
    kWipeSweep = 9,
    kWipeColorDitherAlt = 10,
    kWipeColorRows16 = 11,
    kWipeColorColumns16 = 12,
    kWipeColorSweep = 13,
};

// At most one wipe runs in the engine; both return true when it started.
bool BeginBitmapWipe(Machine& m, uint8_t pattern, uint8_t dstSlot, uint8_t srcSlot, int16_t x,
                     int16_t y, int16_t sourceX, int16_t sourceY, uint16_t width, uint16_t height);
bool BeginColorWipe(Machine& m, uint8_t pattern, uint8_t slot, int16_t x, int16_t y, uint16_t width,
                    uint16_t height, uint8_t red, uint8_t green, uint8_t blue, uint8_t maskValue);
// One step when the wipe's timer has expired; true when no wipe runs any more.
bool StepWipe(Machine& m);
// Wait state 7: the task runs on once the wipe has finished.
void TransitionWait(Machine& m);
void SetWipeSpeed(Machine& m, uint8_t slot, uint16_t milliseconds);
// Stops the running wipe when it reads or writes `bitmap` (called before a
// slot frees or replaces its bitmap); its waiting tasks resume at their next turn.
void StopWipeTouching(Machine& m, const Bitmap& bitmap);
