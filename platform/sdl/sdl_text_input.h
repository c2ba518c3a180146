#pragma once
#include "platform/text_input.h"

// The input method on the desktop. Typed text keeps arriving as WM_CHAR while
// no box is open (TranslateMessage makes characters whatever the IME state),
// so Stop leaves SDL's text input on; Start makes sure it is on and the
// composition window follows the caret.
class SdlTextInput final : public TextInput {
public:
    void Start() override;
    void Stop() override {}
    void SetCompositionRect(int x, int y, int width, int height) override;
};
