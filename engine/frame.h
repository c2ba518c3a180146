#pragma once
#include <cstdint>

struct Machine;

// One frame of the engine, in the engine's order: the sound channels' update,
// the present (an open input box first; a display that cannot present full
// screen falls back to windowed, one that cannot present windowed either stops
// the machine), the main window's input, then every task's turn. False when
// the machine stopped or no task is left.
bool RunFrame(Machine& m);

// How long an idle machine may sleep before a frame can have anything to do
// (at most `cap` ms): until the first timed wait ends or the first deadline a
// wait reported this frame (a blink, a reveal step, a mark's frame, a wipe
// step) comes; a wait that only input ends reports no deadline. 1 ms while a
// task runs or a waiting task reported nothing.
uint32_t IdleSleepMs(Machine& m, uint32_t cap);
