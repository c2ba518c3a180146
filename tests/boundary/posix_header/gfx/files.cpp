// A POSIX header in engine code.
#include <unistd.h>
