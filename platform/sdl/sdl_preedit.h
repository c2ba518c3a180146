#pragma once
#include <memory>

#include "platform/desktop/preedit.h"
#include "platform/fonts.h"

union SDL_Event;
struct SdlVideo;
struct Platform;

// The composition string on the desktop. The original box left it to the
// system's composition window at the caret; here the backend draws it itself,
// over the presented picture and never into the game's bitmaps, so scripts
// and screenshots of the picture never see half-composed text.
class SdlPreedit {
public:
    // fonts and the game's code page are read from platform when drawing.
    explicit SdlPreedit(const Platform* platform) : platform_(platform) {}

    // SDL_TEXTEDITING or SDL_TEXTEDITING_EXT. True when what the overlay
    // shows changed, so the picture must be shown again.
    bool OnEditing(const SDL_Event& e);
    // The composition ended (committed or cancelled). True when it was shown.
    bool End();
    // The overlay is drawn only while a text input box is open.
    void SetShown(bool on);
    bool Shown() const { return shown_; }
    bool Visible() const { return shown_ && !state_.Empty(); }
    const PreeditState& State() const { return state_; }

    // The caret rectangle in the picture's client coordinates.
    void SetCaret(int x, int y, int width, int height) { caret_ = {x, y, width, height}; }
    // The caret in window pixels, by the scaling of the last presentation.
    PreeditRect CaretInWindow(const SdlVideo& v) const;
    // Keeps the system's candidate window at the caret, in window coordinates.
    void PlaceCandidateWindow(const SdlVideo& v);

    // After the picture, before SDL_RenderPresent.
    void Draw(SdlVideo& v);

private:
    RealizedFont* FontFor(int height);

    const Platform* platform_;
    PreeditState state_;
    bool shown_ = false;
    PreeditRect caret_;
    PreeditRect placed_{-1, -1, -1, -1};  // the last rectangle SDL was given
    std::unique_ptr<RealizedFont> font_;
    int fontHeight_ = 0, fontCodepage_ = 0;
};

// The event loop's part: hands an editing event to the overlay (when there is
// one) and frees the text of an SDL_TEXTEDITING_EXT in every case. True when
// the picture must be shown again.
bool ForwardTextEditing(SdlPreedit* preedit, const SDL_Event& e);
