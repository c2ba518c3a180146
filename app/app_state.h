#pragma once
#include "vm/machine.h"

// The process-wide tables of this subsystem, held by Machine::app.
struct AppState {
};
