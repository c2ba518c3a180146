#pragma once
// The sound command handlers: group 8 and the sound-archive rows of group 7.
// Declared from the rows of vm/commands/*.def whose home is audio; the
// dispatchers are built from the same rows in engine/command_dispatch.cpp.
#include "vm/machine.h"

#define HOME_audio(name) CommandResult name(Machine& m);
#include "vm/commands/declare_handlers.inc"
#undef HOME_audio
