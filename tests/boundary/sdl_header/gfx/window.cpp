// The desktop backend's library in engine code.
#include <SDL2/SDL.h>
