#include "platform/sdl/sdl_preedit.h"

#include <SDL.h>

#include <cstring>

#include "platform/platform.h"
#include "platform/sdl/sdl_video.h"

bool ForwardTextEditing(SdlPreedit* preedit, const SDL_Event& e) {
    bool changed = preedit && preedit->OnEditing(e);
    if (e.type == SDL_TEXTEDITING_EXT && e.editExt.text) SDL_free(e.editExt.text);
    return changed;
}

bool SdlPreedit::OnEditing(const SDL_Event& e) {
    int codepage = platform_ ? platform_->codepage : 936;
    bool changed = false;
    if (e.type == SDL_TEXTEDITING) {
        const char* t = e.edit.text;
        changed = state_.Update(std::string_view(t, strnlen(t, sizeof(e.edit.text))), e.edit.start,
                                e.edit.length, codepage);
    } else if (e.type == SDL_TEXTEDITING_EXT) {
        const char* t = e.editExt.text ? e.editExt.text : "";
        changed = state_.Update(t, e.editExt.start, e.editExt.length, codepage);
    }
    return changed && shown_;
}

bool SdlPreedit::End() {
    return state_.Clear() && shown_;
}

void SdlPreedit::SetShown(bool on) {
    shown_ = on;
    // The box's font may change with the next box; a closed box holds none.
    if (!on) font_.reset();
}

PreeditRect SdlPreedit::CaretInWindow(const SdlVideo& v) const {
    return PictureRectToWindow(caret_, {v.dest.x, v.dest.y, v.dest.w, v.dest.h}, v.pictureW,
                               v.pictureH);
}

void SdlPreedit::PlaceCandidateWindow(const SdlVideo& v) {
    PreeditRect r = CaretInWindow(v);
    if (r == placed_) return;
    placed_ = r;
    // The input method places its window in points, not drawable pixels.
    ScaledRect w = v.transform.DrawableToWindow({r.x, r.y, r.w, r.h});
    SDL_Rect sr{w.x, w.y, w.w, w.h};
    SDL_SetTextInputRect(&sr);
}

RealizedFont* SdlPreedit::FontFor(int height) {
    if (!platform_ || !platform_->fonts) return nullptr;
    FontRequest request = PreeditFontRequest(platform_->codepage, height);
    if (!font_ || fontHeight_ != request.height || fontCodepage_ != platform_->codepage) {
        font_ = platform_->fonts->Realize(request);
        fontHeight_ = request.height;
        fontCodepage_ = platform_->codepage;
    }
    return font_.get();
}

void SdlPreedit::Draw(SdlVideo& v) {
    if (!v.renderer) return;
    // Full screen moves and scales the picture: the candidate window follows.
    if (shown_) PlaceCandidateWindow(v);
    if (!Visible()) return;
    PreeditRect caret = CaretInWindow(v);
    RealizedFont* font = FontFor(caret.h);
    if (!font) return;
    PreeditImage img = RenderPreedit(state_, *font);
    if (img.width <= 0 || img.height <= 0) return;
    int outW = 0, outH = 0;
    if (SDL_GetRendererOutputSize(v.renderer, &outW, &outH) != 0) return;
    // A texture per drawing: a composition is shown for a few frames only, and
    // none can outlive a renderer that a device reset replaced.
    SDL_Texture* tex = SDL_CreateTexture(v.renderer, SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, img.width, img.height);
    if (!tex) return;
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
    if (SDL_UpdateTexture(tex, nullptr, img.argb.data(), img.width * 4) == 0) {
        PreeditRect at = PlacePreedit(caret, img.width, img.height, outW, outH);
        SDL_Rect dst{at.x, at.y, at.w, at.h};
        SDL_RenderCopy(v.renderer, tex, nullptr, &dst);
    }
    SDL_DestroyTexture(tex);
}
