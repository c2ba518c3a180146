// A backend's own header in engine code.
#include "platform/headless/headless_host.h"
