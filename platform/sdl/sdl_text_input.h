#pragma once
#include <memory>

#include "platform/text_input.h"

struct SdlVideo;
struct Platform;
class SdlPreedit;

// The input method on the desktop. Typed text keeps arriving as WM_CHAR while
// no box is open (TranslateMessage makes characters whatever the IME state),
// so Stop leaves SDL's text input on; Start makes sure it is on and the
// composition window follows the caret. While a box is open the composition
// string is drawn over the picture at the caret (SdlPreedit).
//
// Test hook: with VOMARIN_TEST_PREEDIT set to a UTF-8 text, every Start posts
// one SDL_TEXTEDITING event with that text (cut to what the event holds) and
// the cursor at its end, as an input method would; a desktop run without a
// real IME then shows the overlay, e.g. in a --screenshot.
class SdlTextInput final : public TextInput {
public:
    SdlTextInput();
    ~SdlTextInput() override;
    SdlTextInput(const SdlTextInput&) = delete;
    SdlTextInput& operator=(const SdlTextInput&) = delete;

    // The window the overlay is drawn on and the services it draws with
    // (fonts, the game's code page); without it the caret rectangle goes to
    // SDL as given and nothing is drawn.
    void Attach(std::shared_ptr<SdlVideo> video, const Platform* platform);

    void Start() override;
    void Stop() override;
    void SetCompositionRect(int x, int y, int width, int height) override;

private:
    std::shared_ptr<SdlVideo> video_;
    std::unique_ptr<SdlPreedit> preedit_;
};
