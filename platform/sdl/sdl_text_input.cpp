#include "platform/sdl/sdl_text_input.h"

#include <SDL.h>

void SdlTextInput::Start() {
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
}

void SdlTextInput::SetCompositionRect(int x, int y, int width, int height) {
    SDL_Rect r{x, y, width, height};
    SDL_SetTextInputRect(&r);
}
