#pragma once

struct Machine;

// Who holds the frame when a debugger's stop ends the turns early (see
// vm/debug_stops.h): the frame calls it, then lets the turns go on.
class StopHandler {
public:
    virtual ~StopHandler() = default;
    // Returns once the client lets the machine go on.
    virtual void HoldStopped(Machine& m) = 0;
};
