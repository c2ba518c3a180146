// What an engine source may include: the standard library, the engine's own
// folders, the platform interfaces.
#include <vector>

#include "platform/host.h"
#include "vm/machine.h"
