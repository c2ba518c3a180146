// What an engine source may include: the standard library, its own folder,
// the floors its library links (gfx links vm), the platform interfaces.
#include <vector>

#include "platform/host.h"
#include "vm/machine.h"
