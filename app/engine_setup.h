#pragma once
struct Machine;

// Creates every subsystem's tables and installs every command group, wait
// state and the hooks between them: the engine as the process entry runs it.
void SetUpEngine(Machine& m);
