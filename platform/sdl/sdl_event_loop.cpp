#include "platform/sdl/sdl_event_loop.h"

#include <SDL.h>

SdlEventLoop::SdlEventLoop() {
    initialized_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
}

SdlEventLoop::~SdlEventLoop() {
    if (initialized_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

std::unique_ptr<Window> SdlEventLoop::CreateWindow(int, int, std::string_view, int, WindowProc) {
    return nullptr;
}

bool SdlEventLoop::DeliverOne() {
    if (!initialized_) return false;
    SDL_Event event;
    if (!SDL_PollEvent(&event)) return false;
    if (event.type == SDL_QUIT) quit_ = true;
    return true;
}

void SdlEventLoop::AfterFrame(bool idle) {
    if (!idle) return;
    // An idle game waits for input or about a millisecond, so timed waits and
    // blinks keep their millisecond steps while the CPU stays almost free.
    if (initialized_)
        SDL_WaitEventTimeout(nullptr, 1);
    else
        SDL_Delay(1);
}
