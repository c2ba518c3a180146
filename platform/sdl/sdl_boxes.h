#pragma once
#include "platform/message_boxes.h"

struct SDL_Window;

// Desktop message boxes (SDL_ShowMessageBox): the Win32 button set of the box's
// MB_ type in Windows order, the default button from MB_DEFBUTTONn on Return,
// Esc on Cancel where the set has one (and on OK for a lone OK, as Windows does).
// Closing the box some other way answers as Esc would, or with the default button
// when the set has no Esc button. Without a display the box goes to standard
// error and the default button is returned, so a script is never stuck.
class SdlBoxes final : public MessageBoxes {
public:
    int Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
             bool hasOwner) override;
    // The main window, once it exists: owned boxes stay above it.
    void SetOwner(SDL_Window* owner) { owner_ = owner; }

private:
    SDL_Window* owner_ = nullptr;
};

// The button a box answers when the player presses Esc or closes it; 0 when the
// set has none (Yes/No, Abort/Retry/Ignore need a real choice).
int EscapeButtonOf(uint32_t flags);
// The label of a Win32 button id ("OK", "Cancel", ...).
const char* ButtonLabel(int id);
