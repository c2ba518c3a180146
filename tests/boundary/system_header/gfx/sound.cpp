// A system library header in engine code.
#include <sndfile.h>
