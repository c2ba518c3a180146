#include "platform/sdl/sdl_boxes.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codec/png_writer.h"
#include "platform/desktop/box_buttons.h"
#include "platform/fonts.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/shared/codepage.h"

int EscapeButtonOf(uint32_t flags) {
    if (BoxHasButton(flags, win32::IDCANCEL)) return win32::IDCANCEL;
    if ((flags & win32::MB_TYPEMASK) == win32::MB_OK) return win32::IDOK;
    return 0;
}

const char* ButtonLabel(int id) {
    switch (id) {
        case win32::IDOK:
            return "OK";
        case win32::IDCANCEL:
            return "Cancel";
        case win32::IDABORT:
            return "Abort";
        case win32::IDRETRY:
            return "Retry";
        case win32::IDIGNORE:
            return "Ignore";
        case win32::IDYES:
            return "Yes";
        case win32::IDNO:
            return "No";
        default:
            return "?";
    }
}

int SdlBoxes::ShowSystemBox(std::string_view caption, std::string_view text, uint32_t flags,
                            int codepage, bool hasOwner) {
    std::string caption8 = ToUtf8(caption, codepage);
    std::string text8 = ToUtf8(text, codepage);
    int defaultId = DefaultButtonOf(flags);
    int escapeId = EscapeButtonOf(flags);

    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const int* b = BoxButtons(flags); *b != 0; ++b) {
        Uint32 bflags = 0;
        if (*b == defaultId) bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (*b == escapeId) bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({bflags, *b, ButtonLabel(*b)});
    }

    Uint32 kind = 0;
    switch (flags & win32::MB_ICONMASK) {
        case win32::MB_ICONHAND:
            kind = SDL_MESSAGEBOX_ERROR;
            break;
        case win32::MB_ICONEXCLAMATION:
            kind = SDL_MESSAGEBOX_WARNING;
            break;
        case win32::MB_ICONASTERISK:
        case win32::MB_ICONQUESTION:
            kind = SDL_MESSAGEBOX_INFORMATION;
            break;
        default:
            break;
    }

    SDL_MessageBoxData data{};
    data.flags = kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.window = hasOwner ? owner_ : nullptr;
    data.title = caption8.c_str();
    data.message = text8.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();

    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption8.c_str(), text8.c_str());
        return defaultId;
    }
    if (pressed < 0) return escapeId != 0 ? escapeId : defaultId;
    return BoxHasButton(flags, pressed) ? pressed : defaultId;
}

namespace {

constexpr int kMargin = 12;
constexpr int kTitleHeight = 22;
constexpr int kIconSize = 32;
constexpr int kButtonHeight = 24;
constexpr int kButtonMinWidth = 75;
constexpr int kButtonGap = 8;
constexpr int kFontHeight = 14;
// The modal loop wakes this often for completion notices when nothing happens.
constexpr int kWaitMs = 10;

// ARGB pixels of the box, drawn on the CPU and shown as one texture.
struct Canvas {
    int w = 0, h = 0;
    std::vector<uint32_t> px;
    void Fill(int x, int y, int rw, int rh, uint32_t c) {
        for (int j = std::max(0, y); j < std::min(h, y + rh); ++j)
            for (int i = std::max(0, x); i < std::min(w, x + rw); ++i)
                px[size_t(j) * size_t(w) + size_t(i)] = c;
    }
    void Frame(int x, int y, int rw, int rh, uint32_t c) {
        Fill(x, y, rw, 1, c);
        Fill(x, y + rh - 1, rw, 1, c);
        Fill(x, y, 1, rh, c);
        Fill(x + rw - 1, y, 1, rh, c);
    }
    void Blend(int x, int y, uint8_t a, uint32_t c) {
        if (x < 0 || y < 0 || x >= w || y >= h || a == 0) return;
        uint32_t& d = px[size_t(y) * size_t(w) + size_t(x)];
        uint32_t out = 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            int dc = int((d >> shift) & 0xFF), sc = int((c >> shift) & 0xFF);
            out |= uint32_t(dc + (sc - dc) * a / 255) << shift;
        }
        d = out;
    }
};

// The characters of a double-byte text: a byte, or lead << 8 | trail.
std::vector<uint32_t> CharactersOf(std::string_view bytes) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        uint8_t b = uint8_t(bytes[i]);
        if (b >= 0x81 && b <= 0xFE && i + 1 < bytes.size())
            out.push_back(uint32_t(b) << 8 | uint8_t(bytes[++i]));
        else
            out.push_back(b);
    }
    return out;
}

std::vector<std::string> LinesOf(std::string_view text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

int TextWidth(RealizedFont& font, const std::string& bytes) {
    return font.TextExtent(bytes);
}

void DrawText(Canvas& c, RealizedFont& font, int x, int baseline, const std::string& bytes,
              uint32_t color) {
    Glyph g;
    for (uint32_t code : CharactersOf(bytes)) {
        if (!font.GetGlyph(code, g)) continue;
        for (int r = 0; r < g.blackBoxY; ++r)
            for (int k = 0; k < g.blackBoxX; ++k) {
                size_t i = size_t(r) * size_t(g.rowBytes) + size_t(k);
                if (i >= g.coverage.size()) break;
                uint8_t level = g.coverage[i];
                c.Blend(x + g.originX + k, baseline - g.originY + r,
                        uint8_t(level >= 64 ? 255 : level * 4), color);
            }
        x += g.cellIncX;
    }
}

// Simple drawn icons in the colours of the Windows ones.
void DrawIcon(Canvas& c, uint32_t flags, int x, int y) {
    uint32_t icon = flags & win32::MB_ICONMASK;
    uint32_t color = icon == win32::MB_ICONHAND          ? 0xFFD03030u
                     : icon == win32::MB_ICONEXCLAMATION ? 0xFFE8B820u
                                                         : 0xFF2060D0u;
    int r = kIconSize / 2;
    for (int j = 0; j < kIconSize; ++j)
        for (int i = 0; i < kIconSize; ++i) {
            int dx = i - r, dy = j - r;
            bool inside = icon == win32::MB_ICONEXCLAMATION
                              ? (j >= 2 && std::abs(dx) * kIconSize <= j * r)  // a triangle
                              : dx * dx + dy * dy <= r * r;
            if (inside) c.Blend(x + i, y + j, 255, color);
        }
    // The mark inside: a bar and a dot ("!", "i", "?" and "x" alike).
    c.Fill(x + r - 2, y + 8, 4, 12, 0xFFFFFFFFu);
    c.Fill(x + r - 2, y + 23, 4, 4, 0xFFFFFFFFu);
}

struct BoxView {
    Canvas canvas;
    std::vector<SDL_Rect> buttons;  // in box coordinates
};

}  // namespace

int SdlBoxes::Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
                   bool hasOwner) {
    Fonts* fonts = platform_ ? platform_->fonts : nullptr;
    if (!video_ || !video_->ready || !fonts)
        return ShowSystemBox(caption, text, flags, codepage, hasOwner);
    FontRequest request;
    request.height = kFontHeight;
    request.charset = codepage == 932 ? 128 : 134;
    request.faceBytes = codepage == 932 ? "MS Gothic" : "SimHei";
    std::unique_ptr<RealizedFont> font = fonts->Realize(request);
    if (!font) return ShowSystemBox(caption, text, flags, codepage, hasOwner);
    FontMetrics fm = font->Metrics();
    int lineH = std::max(fm.height, kFontHeight) + 2;

    BoxButtonSet set(flags);
    std::vector<std::string> labels;
    for (int id : set.Ids()) labels.push_back(FromUtf8(BoxButtonLabel(id, codepage), codepage));
    std::vector<std::string> lines = LinesOf(text);
    std::string captionBytes(caption);

    bool icon = (flags & win32::MB_ICONMASK) != 0;
    int textW = 0;
    for (const std::string& l : lines) textW = std::max(textW, TextWidth(*font, l));
    int textH = int(lines.size()) * lineH;
    std::vector<int> buttonW;
    int buttonsW = 0;
    for (const std::string& l : labels) {
        buttonW.push_back(std::max(kButtonMinWidth, TextWidth(*font, l) + 16));
        buttonsW += buttonW.back() + kButtonGap;
    }
    buttonsW -= kButtonGap;
    int contentW = textW + (icon ? kIconSize + kMargin : 0);
    int boxW =
        std::max({contentW, buttonsW, TextWidth(*font, captionBytes) + 8, 160}) + 2 * kMargin;
    int contentH = std::max(textH, icon ? kIconSize : 0);
    int boxH = kTitleHeight + kMargin + contentH + kMargin + kButtonHeight + kMargin;

    // The box sits in the middle of the main window when it fits there.
    SDL_Window* own = nullptr;
    SDL_Renderer* ownRenderer = nullptr;
    bool inMain = hasOwner && video_->window && video_->renderer && video_->liveId != 0 &&
                  (SDL_GetWindowFlags(video_->window) & SDL_WINDOW_SHOWN);
    int outW = 0, outH = 0;
    if (inMain && SDL_GetRendererOutputSize(video_->renderer, &outW, &outH) == 0 &&
        (outW < boxW || outH < boxH))
        inMain = false;
    if (!inMain) {
        own = SDL_CreateWindow(ToUtf8(caption, codepage).c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, boxW, boxH, 0);
        if (own) ownRenderer = SDL_CreateRenderer(own, -1, 0);
        if (own && !ownRenderer) ownRenderer = SDL_CreateRenderer(own, -1, SDL_RENDERER_SOFTWARE);
        if (!ownRenderer) {
            if (own) SDL_DestroyWindow(own);
            return ShowSystemBox(caption, text, flags, codepage, hasOwner);
        }
        outW = boxW;
        outH = boxH;
    }
    SDL_Renderer* renderer = inMain ? video_->renderer : ownRenderer;
    SDL_Window* window = inMain ? video_->window : own;
    const int boxX = (outW - boxW) / 2, boxY = (outH - boxH) / 2;

    BoxView view;
    view.canvas.w = boxW;
    view.canvas.h = boxH;
    int by = boxH - kMargin - kButtonHeight;
    for (int i = 0, bx = (boxW - buttonsW) / 2; i < int(labels.size()); ++i) {
        view.buttons.push_back({bx, by, buttonW[size_t(i)], kButtonHeight});
        bx += buttonW[size_t(i)] + kButtonGap;
    }
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, boxW, boxH);
    int pressed = -1;  // the button under a held left button
    auto drawBox = [&] {
        Canvas& c = view.canvas;
        c.px.assign(size_t(boxW) * size_t(boxH), 0xFFF0F0F0u);
        c.Frame(0, 0, boxW, boxH, 0xFF404040u);
        c.Fill(1, 1, boxW - 2, kTitleHeight - 1, 0xFF2050A0u);
        int titleBase = (kTitleHeight + fm.ascent - fm.descent) / 2;
        DrawText(c, *font, 8, titleBase, captionBytes, 0xFFFFFFFFu);
        int tx = kMargin;
        if (icon) {
            DrawIcon(c, flags, kMargin, kTitleHeight + kMargin);
            tx += kIconSize + kMargin;
        }
        int ty = kTitleHeight + kMargin + (contentH - textH) / 2;
        for (const std::string& l : lines) {
            DrawText(c, *font, tx, ty + fm.ascent, l, 0xFF000000u);
            ty += lineH;
        }
        for (size_t i = 0; i < view.buttons.size(); ++i) {
            const SDL_Rect& b = view.buttons[i];
            bool down = int(i) == pressed;
            c.Fill(b.x, b.y, b.w, b.h, down ? 0xFFC8C8C8u : 0xFFE4E4E4u);
            c.Frame(b.x, b.y, b.w, b.h, int(i) == set.Focus() ? 0xFF0060C0u : 0xFF808080u);
            if (int(i) == set.Focus()) c.Frame(b.x + 1, b.y + 1, b.w - 2, b.h - 2, 0xFF0060C0u);
            int lw = TextWidth(*font, labels[i]);
            DrawText(c, *font, b.x + (b.w - lw) / 2, b.y + (b.h + fm.ascent - fm.descent) / 2,
                     labels[i], 0xFF000000u);
        }
        if (texture) SDL_UpdateTexture(texture, nullptr, c.px.data(), boxW * 4);
    };
    auto render = [&](bool withBox) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        // The picture the player saw last stays under the box.
        if (inMain && video_->texture && !video_->lost) {
            SDL_Rect dst{video_->dest.x, video_->dest.y, video_->dest.w, video_->dest.h};
            SDL_RenderCopy(renderer, video_->texture, nullptr, &dst);
        }
        SDL_Rect at{boxX, boxY, boxW, boxH};
        if (texture && withBox) SDL_RenderCopy(renderer, texture, nullptr, &at);
    };
    auto present = [&] {
        render(true);
        SDL_RenderPresent(renderer);
    };
    auto buttonAt = [&](int wx, int wy) {
        for (size_t i = 0; i < view.buttons.size(); ++i) {
            const SDL_Rect& b = view.buttons[i];
            int x = wx - boxX, y = wy - boxY;
            if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h) return int(i);
        }
        return -1;
    };

    const char* pressMs = std::getenv("VOMARIN_TEST_BOX_PRESS_MS");
    const char* shotFile = std::getenv("VOMARIN_TEST_BOX_SHOT");
    uint32_t opened = SDL_GetTicks();
    uint32_t windowId = SDL_GetWindowID(window);
    bool quitSeen = false;
    // A window's close box clicked while the box is open (X11 sends the
    // window's close, then the quit): the box owns the input, as Windows
    // disables the owner, so that quit is not handed to the game afterwards.
    bool closeSeen = false;
    const char* closeMs = std::getenv("VOMARIN_TEST_BOX_CLOSE_MS");
    int answer = 0;
    std::vector<SDL_Event> padEvents;
    drawBox();
    present();
    while (answer == 0) {
        if (whileOpen) whileOpen();
        if (video_->beforePoll) video_->beforePoll();
        if (pressMs && SDL_GetTicks() - opened >= uint32_t(std::atoi(pressMs))) {
            // As the window system would ask: an expose, answered by a repaint.
            SDL_Event expose{};
            expose.type = SDL_WINDOWEVENT;
            expose.window.event = SDL_WINDOWEVENT_EXPOSED;
            expose.window.windowID = windowId;
            SDL_PushEvent(&expose);
            pressMs = nullptr;
            answer = -1;  // pressed once the expose is handled
        }
        if (closeMs && SDL_GetTicks() - opened >= uint32_t(std::atoi(closeMs))) {
            // As the window system would report a click on the main window's close box.
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = video_->window ? SDL_GetWindowID(video_->window) : windowId;
            SDL_PushEvent(&close);
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            closeMs = nullptr;
        }
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, kWaitMs)) continue;
        do {
            switch (e.type) {
                case SDL_QUIT:
                    if (closeSeen) break;  // the close box's quit: the box took it
                    quitSeen = true;
                    if (set.OnClose() != 0 && answer == 0) answer = set.OnClose();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        present();
                    } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                        closeSeen = true;
                        if (e.window.windowID == windowId && answer == 0) answer = set.OnClose();
                    }
                    break;
                case SDL_KEYDOWN: {
                    if (e.key.windowID != windowId || answer != 0) break;
                    KeyMessage k =
                        TranslateKey(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
                    int focus = set.Focus();
                    answer = set.OnKey(k.vk, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                    if (set.Focus() != focus) {
                        drawBox();
                        present();
                    }
                    break;
                }
                case SDL_CONTROLLERBUTTONDOWN: {
                    auto pad = PadButtonOfSdl(e.cbutton.button);
                    if (!pad || answer != 0) break;
                    int focus = set.Focus();
                    answer = set.OnPad(*pad);
                    if (set.Focus() != focus) {
                        drawBox();
                        present();
                    }
                    break;
                }
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.windowID != windowId || e.button.button != SDL_BUTTON_LEFT) break;
                    pressed = buttonAt(e.button.x, e.button.y);
                    drawBox();
                    present();
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.windowID != windowId || e.button.button != SDL_BUTTON_LEFT) break;
                    // Windows presses a button when the press and the release are both on it.
                    if (pressed >= 0 && buttonAt(e.button.x, e.button.y) == pressed && answer == 0)
                        answer = set.OnClick(pressed);
                    pressed = -1;
                    drawBox();
                    present();
                    break;
                default:
                    if (PadEventForLater(e)) padEvents.push_back(e);
                    break;
            }
        } while (SDL_PollEvent(&e));
        if (answer == -1) {
            if (shotFile) {
                render(true);
                std::vector<uint8_t> rgb(size_t(outW) * size_t(outH) * 3);
                if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(),
                                         outW * 3) != 0 ||
                    !WritePng(shotFile, outW, outH, rgb.data()))
                    std::fprintf(stderr, "vomarin: the box picture could not be written\n");
                SDL_RenderPresent(renderer);
            }
            answer = set.FocusedId();
        }
    }
    // The gamepads learn after the box what it saw of them.
    for (SDL_Event& pad : padEvents) SDL_PushEvent(&pad);
    if (quitSeen) {
        SDL_Event q{};
        q.type = SDL_QUIT;
        SDL_PushEvent(&q);
    }
    if (inMain) {
        // The main window shows the picture again without the box.
        render(false);
        SDL_RenderPresent(renderer);
    }
    if (texture) SDL_DestroyTexture(texture);
    if (ownRenderer) SDL_DestroyRenderer(ownRenderer);
    if (own) SDL_DestroyWindow(own);
    return answer;
}
