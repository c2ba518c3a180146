#pragma once
#include <functional>
#include <memory>

#include "platform/message_boxes.h"
#include "platform/sdl/sdl_video.h"

struct SDL_Window;
struct Platform;

// Desktop message boxes of the engine's own: a modal box drawn in the main
// window over the last presented picture (or in a small window of its own when
// there is no main window), its texts drawn with the engine's glyph source, the
// Win32 button set of the box's MB_ type with labels in the language of the
// box's code page (BoxButtonSet says what keys, clicks and the close box do).
// While it is open the box runs its own small modal loop: the main window keeps
// repainting on expose, and `whileOpen` runs every pass (CD completion notices).
// Without a glyph source or a window the box falls back to SDL_ShowMessageBox,
// and without a display it goes to standard error and returns the default button.
//
// Test hook: with VOMARIN_TEST_BOX_PRESS_MS=N in the environment an open box
// presses its focused button after N ms; just before, it repaints through an
// expose as the window system would ask and, with VOMARIN_TEST_BOX_SHOT=FILE,
// writes what the window then shows as PNG ("{n}" in FILE: the box's number
// in the process, from 1). Tests answer boxes this way without
// driving the X server.
class SdlBoxes final : public MessageBoxes {
public:
    SdlBoxes() = default;
    // `video`: the main window's; `platform`: read for its glyph source when a box opens.
    SdlBoxes(std::shared_ptr<SdlVideo> video, const Platform* platform)
        : video_(std::move(video)), platform_(platform) {}

    int Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
             bool hasOwner) override;
    // The main window, once it exists: owned boxes stay above it.
    void SetOwner(SDL_Window* owner) { owner_ = owner; }
    std::function<void()> whileOpen;

private:
    int ShowSystemBox(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
                      bool hasOwner);
    std::shared_ptr<SdlVideo> video_;
    const Platform* platform_ = nullptr;
    SDL_Window* owner_ = nullptr;
};

// The button a box answers when the player presses Esc or closes it; 0 when the
// set has none (Yes/No, Abort/Retry/Ignore need a real choice).
int EscapeButtonOf(uint32_t flags);
// The label of a Win32 button id ("OK", "Cancel", ...).
const char* ButtonLabel(int id);
