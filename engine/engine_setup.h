#pragma once
struct Machine;

// Creates every subsystem's tables and installs every command group and wait
// state: the engine as the process entry runs it.
void SetUpEngine(Machine& m);
