#pragma once
#include <cstdint>

struct Machine;

// One frame of the engine, in the engine's order: the sound channels' update,
// the present (an open input box first; a display that cannot present full
// screen falls back to windowed, one that cannot present windowed either stops
// the machine), the main window's input, then every task's turn. False when
// the machine stopped or no task is left.
bool RunFrame(Machine& m);

// How long an idle machine may sleep before a frame can have anything to do:
// when every active task sits in a timed wait, until the first of them ends
// (at most `cap` ms); otherwise 1 ms, the step of every other wait.
uint32_t IdleSleepMs(Machine& m, uint32_t cap);
