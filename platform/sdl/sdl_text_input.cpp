#include "platform/sdl/sdl_text_input.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_preedit.h"
#include "platform/sdl/sdl_video.h"

namespace {

// The length of the longest start of text that fits n bytes without cutting a
// UTF-8 sequence.
size_t Utf8Prefix(const char* text, size_t n) {
    size_t len = strnlen(text, n);
    if (len < n) return len;
    while (len > 0 && (static_cast<unsigned char>(text[len]) & 0xC0) == 0x80) --len;
    return len;
}

void PostTestComposition() {
    const char* text = std::getenv("VOMARIN_TEST_PREEDIT");
    if (!text || !*text) return;
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    size_t n = Utf8Prefix(text, sizeof(e.edit.text) - 1);
    std::memcpy(e.edit.text, text, n);
    e.edit.start = -1;  // the cursor at the end
    e.edit.length = 0;
    SDL_PushEvent(&e);
}

}  // namespace

SdlTextInput::SdlTextInput() = default;

SdlTextInput::~SdlTextInput() {
    if (video_ && video_->preedit == preedit_.get()) video_->preedit = nullptr;
}

void SdlTextInput::Attach(std::shared_ptr<SdlVideo> video, const Platform* platform) {
    if (video_ && video_->preedit == preedit_.get()) video_->preedit = nullptr;
    video_ = std::move(video);
    preedit_ = std::make_unique<SdlPreedit>(platform);
    // A long composition comes whole in one SDL_TEXTEDITING_EXT instead of in
    // pieces that say nothing of the cursor.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    if (video_) video_->preedit = preedit_.get();
}

void SdlTextInput::Start() {
    if (!SDL_IsTextInputActive()) SDL_StartTextInput();
    if (preedit_) preedit_->SetShown(true);
    PostTestComposition();
}

void SdlTextInput::Stop() {
    if (!preedit_) return;
    bool wasVisible = preedit_->Visible();
    preedit_->End();
    preedit_->SetShown(false);
    // End what the input method is composing, so it does not carry on into
    // the next box or commit into the game without a box. Text input itself
    // stays on (typed characters still reach the window).
    SDL_ClearComposition();
    if (SDL_IsTextInputActive()) {
        SDL_StopTextInput();
        SDL_StartTextInput();
    }
    // The overlay is on the screen until the picture is shown again.
    if (wasVisible && video_ && video_->window) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        e.window.windowID = SDL_GetWindowID(video_->window);
        SDL_PushEvent(&e);
    }
}

void SdlTextInput::SetCompositionRect(int x, int y, int width, int height) {
    if (!preedit_ || !video_) {
        SDL_Rect r{x, y, width, height};
        SDL_SetTextInputRect(&r);
        return;
    }
    preedit_->SetCaret(x, y, width, height);
    preedit_->PlaceCandidateWindow(*video_);
}
