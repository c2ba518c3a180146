#pragma once

struct Machine;

// What the debugger asks of the program that runs it while a stop holds the
// machine: the program's backend pauses its sound and repaints its window.
class DebugHost {
public:
    virtual ~DebugHost() = default;
    // The debugger stopped the machine (true) or let it go on (false): the sound pauses meanwhile.
    virtual void HoldSound(bool /*paused*/) {}
    // Again and again while the debugger holds the machine: the window repaints.
    virtual void WhileStopped(Machine&) {}
};
