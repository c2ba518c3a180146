/*
 * Shows a modal message box and returns the Windows id of the chosen button. Show draws the box
 * itself, over the main window or in a window of its own, and runs an event loop until a key,
 * click, gamepad press or close gives an answer. It falls back to ShowSystemBox, which uses SDL's
 * own message box, when the video, the fonts, the box picture or a renderer is lacking. Quit and
 * gamepad events meant for the game are held during the loop and posted again once it ends.
 */
#include "platform/sdl/sdl_boxes.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/codec/png_writer.h"
#include "platform/desktop/box_buttons.h"
#include "platform/desktop/box_picture.h"
#include "platform/fonts.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_gamepads.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/shared/codepage.h"

// The button that Esc or closing stands for: Cancel where there is one, OK when it is the sole
// button, else 0. A Yes/No box gives 0, so it has no escape button.
int EscapeButtonOf(uint32_t flags) {
    if (BoxHasButton(flags, win32::IDCANCEL)) return win32::IDCANCEL;
    if ((flags & win32::MB_TYPEMASK) == win32::MB_OK) return win32::IDOK;
    return 0;
}

// The labels are string literals, so the pointers stay valid while SDL's button records hold them.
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
    // These strings must outlive the SDL_ShowMessageBox call, since `data` keeps bare pointers
    // into them.
    std::string caption8 = ToUtf8(caption, codepage);
    std::string text8 = ToUtf8(text, codepage);
    int defaultId = DefaultButtonOf(flags);
    int escapeId = EscapeButtonOf(flags);

    std::vector<SDL_MessageBoxButtonData> buttons;
    // The list of ids ends with a 0. In an OK box the one button is both default and escape, so it
    // gets both flags.
    for (const int* b = BoxButtons(flags); *b != 0; ++b) {
        Uint32 bflags = 0;
        if (*b == defaultId) bflags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (*b == escapeId) bflags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({bflags, *b, ButtonLabel(*b)});
    }

    // SDL knows just error, warning and information, so a question box shares the information
    // kind; a box without an icon leaves 0.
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
    // When SDL can't show the box, the message goes to stderr and the default button counts as the
    // answer, so the caller still gets an id that fits the flags.
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption8.c_str(), text8.c_str());
        return defaultId;
    }
    // SDL leaves -1 when the box was closed without a button. A Yes/No box has no escape id, so
    // its default is returned instead.
    if (pressed < 0) return escapeId != 0 ? escapeId : defaultId;
    return BoxHasButton(flags, pressed) ? pressed : defaultId;
}

namespace {
// The modal loop wakes this often for completion notices when nothing happens.
constexpr int kWaitMs = 10;
}  // namespace

int SdlBoxes::Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
                   bool hasOwner) {
    Fonts* fonts = platform_ ? platform_->fonts : nullptr;
    if (!video_ || !video_->ready || !fonts)
        return ShowSystemBox(caption, text, flags, codepage, hasOwner);
    std::unique_ptr<BoxPicture> box = BoxPicture::Make(*fonts, caption, text, flags, codepage);
    if (!box) return ShowSystemBox(caption, text, flags, codepage, hasOwner);
    BoxButtonSet set(flags);
    const int boxW = box->Width(), boxH = box->Height();

    // The box sits in the middle of the main window when it fits there.
    SDL_Window* own = nullptr;
    SDL_Renderer* ownRenderer = nullptr;
    // The main window hosts the box only if it is live, shown and has a renderer; the next test
    // also rejects one whose output is smaller than the box in either direction.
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
        // A second try with the software renderer, for machines where SDL's own choice of driver
        // fails.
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
    // Offsets of the centred box in renderer output pixels: an 800 wide output and a 300 wide box
    // give boxX = 250. In its own window both are 0.
    const int boxX = (outW - boxW) / 2, boxY = (outH - boxH) / 2;

    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_STREAMING, boxW, boxH);
    int pressed = -1;  // the button under a held left button
    // Redraws the pixels with the current focus and held button and uploads them, 4 bytes a pixel.
    // Nothing reaches the display until present() runs.
    auto drawBox = [&] {
        box->Draw(set.Focus(), pressed);
        if (texture) SDL_UpdateTexture(texture, nullptr, box->Pixels().data(), boxW * 4);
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
    // Takes window coordinates to box coordinates; a negative result means that no button is
    // there.
    auto buttonAt = [&](int wx, int wy) { return box->ButtonAt(wx - boxX, wy - boxY); };

    const char* pressMs = std::getenv("VOMARIN_TEST_BOX_PRESS_MS");
    // "{n}" in the shot's name is the box's number in this process (1, 2, ...),
    // so a test sees every box of a run, not only the last.
    static int boxesShown = 0;
    // Boxes that fell back to ShowSystemBox have returned before this point and are not counted.
    ++boxesShown;
    std::string shotName;
    if (const char* shot = std::getenv("VOMARIN_TEST_BOX_SHOT")) {
        shotName = shot;
        if (size_t at = shotName.find("{n}"); at != std::string::npos)
            shotName.replace(at, 3, std::to_string(boxesShown));
    }
    const char* shotFile = shotName.empty() ? nullptr : shotName.c_str();
    uint32_t opened = SDL_GetTicks();
    uint32_t windowId = SDL_GetWindowID(window);
    bool quitSeen = false;
    // A window's close box clicked while the box is open (X11 sends the
    // window's close, then the quit): the box owns the input, as Windows
    // disables the owner, so that quit is not handed to the game afterwards.
    bool closeSeen = false;
    const char* closeMs = std::getenv("VOMARIN_TEST_BOX_CLOSE_MS");
    // 0 keeps the box open, -1 is a test press still to be resolved, and other values are the id
    // to return.
    int answer = 0;
    std::vector<SDL_Event> padEvents;
    // A gamepad button (or the left stick's direction) pressed over the box.
    LeftStick stick;
    // Does nothing once there is an answer, because the inner loop goes on draining events after
    // one is set and a later press must not replace it.
    auto pressPad = [&](PadButton pad) {
        if (answer != 0) return;
        int focus = set.Focus();
        answer = set.OnPad(pad);
        if (set.Focus() != focus) {
            drawBox();
            present();
        }
    };
    drawBox();
    present();
    while (answer == 0) {
        if (whileOpen) whileOpen();
        if (video_->beforePoll) video_->beforePoll();
        // The unsigned difference stays right when the tick counter wraps. Clearing pressMs below
        // makes the press happen once.
        if (pressMs && SDL_GetTicks() - opened >= uint32_t(std::atoi(pressMs))) {
            // As the window system would ask: an expose, answered by a repaint.
            SDL_Event expose{};
            expose.type = SDL_WINDOWEVENT;
            expose.window.event = SDL_WINDOWEVENT_EXPOSED;
            expose.window.windowID = windowId;
            SDL_PushEvent(&expose);
            pressMs = nullptr;
            // Being nonzero, -1 also makes keys and clicks in the same drain leave the answer
            // alone. The expose just pushed wakes the wait below, so the drain runs and reaches
            // the -1 check.
            answer = -1;  // pressed once the expose is handled
        }
        if (closeMs && SDL_GetTicks() - opened >= uint32_t(std::atoi(closeMs))) {
            // As the window system would report a click on the main window's close box.
            SDL_Event close{};
            close.type = SDL_WINDOWEVENT;
            close.window.event = SDL_WINDOWEVENT_CLOSE;
            close.window.windowID = video_->window ? SDL_GetWindowID(video_->window) : windowId;
            // The close must be queued before the quit: handling it sets closeSeen, which makes
            // the loop drop the quit that follows.
            SDL_PushEvent(&close);
            SDL_Event q{};
            q.type = SDL_QUIT;
            SDL_PushEvent(&q);
            closeMs = nullptr;
        }
        SDL_Event e;
        // A timeout starts the next round, so whileOpen and beforePoll keep running while the
        // player does nothing.
        if (!SDL_WaitEventTimeout(&e, kWaitMs)) continue;
        do {
            switch (e.type) {
                case SDL_QUIT:
                    if (closeSeen) break;  // the close box's quit: the box took it
                    quitSeen = true;
                    // OnClose gives 0 for a box that closing can't answer; that box stays open,
                    // yet the quit is still remembered for the game.
                    if (set.OnClose() != 0 && answer == 0) answer = set.OnClose();
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                        e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        present();
                    } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                        closeSeen = true;
                        // Closing another window, such as the main one while the box has its own,
                        // is noted in closeSeen but doesn't answer the box.
                        if (e.window.windowID == windowId && answer == 0) answer = set.OnClose();
                    }
                    break;
                case SDL_KEYDOWN: {
                    if (e.key.windowID != windowId || answer != 0) break;
                    KeyMessage k =
                        TranslateKey(e.key.keysym.sym, e.key.keysym.scancode, e.key.keysym.mod);
                    int focus = set.Focus();
                    // A key that merely moves the focus returns 0 and the loop goes on; the focus
                    // saved above tells whether a redraw is needed.
                    answer = set.OnKey(k.vk, (e.key.keysym.mod & KMOD_SHIFT) != 0);
                    if (set.Focus() != focus) {
                        drawBox();
                        present();
                    }
                    break;
                }
                case SDL_CONTROLLERBUTTONDOWN:
                    if (auto pad = PadButtonOfSdl(e.cbutton.button)) pressPad(*pad);
                    break;
                case SDL_CONTROLLERAXISMOTION:
                    // Other axes give null and are ignored. The value is scaled to -1 up to just
                    // under 1, so 16384 becomes 0.5, and only the stick's presses count, not its
                    // releases.
                    if (StickAxis* axis = LeftStickAxis(stick, e.caxis.axis))
                        axis->Move(e.caxis.value / 32768.0, [&](PadButton pad, bool down) {
                            if (down) pressPad(pad);
                        });
                    break;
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
                    // Cleared wherever the release falls, so a press dragged off its button is
                    // cancelled and the button is drawn up again.
                    pressed = -1;
                    drawBox();
                    present();
                    break;
                default:
                    // Held in a list, not pushed back at once: SDL_PollEvent below would return
                    // the same event again and the drain would not end.
                    if (PadEventForLater(e)) padEvents.push_back(e);
                    break;
            }
        } while (SDL_PollEvent(&e));
        if (answer == -1) {
            if (shotFile) {
                // The frame is drawn anew and read before it is presented, as the back buffer's
                // content is undefined after SDL_RenderPresent.
                render(true);
                std::vector<uint8_t> rgb(size_t(outW) * size_t(outH) * 3);
                if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(),
                                         outW * 3) != 0 ||
                    !WritePng(shotFile, outW, outH, rgb.data()))
                    std::fprintf(stderr, "vomarin: the box picture could not be written\n");
                SDL_RenderPresent(renderer);
            }
            // The test press takes whichever button has the focus now, which ends the outer loop
            // with a real id.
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
    // The texture goes before its renderer, which would free it too, and the renderer before its
    // window. When the main window hosted the box, ownRenderer and own are null and the main
    // window's objects stay.
    if (texture) SDL_DestroyTexture(texture);
    if (ownRenderer) SDL_DestroyRenderer(ownRenderer);
    if (own) SDL_DestroyWindow(own);
    return answer;
}
