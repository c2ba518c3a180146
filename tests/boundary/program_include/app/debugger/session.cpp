// The debugger reaching up into the program: it links the engine, not the app.
#include "app/backend.h"
#include "engine/engine.h"
