#include "platform/web/web_page.h"

#include <emscripten.h>

#include "platform/gamepad.h"

// The page defines window.vomarinPage (player.js); without one (a headless run)
// nothing is drawn or played.
EM_JS(void, vomarin_show, (const uint8_t* rgb, int width, int height), {
    if (globalThis.vomarinPage)
        globalThis.vomarinPage.show(HEAPU8.subarray(rgb, rgb + width * height * 3), width, height);
});
EM_JS(void, vomarin_ended, (int code), {
    if (globalThis.vomarinPage && globalThis.vomarinPage.ended) globalThis.vomarinPage.ended(code);
});
EM_JS(int, vomarin_interactive, (), { return globalThis.vomarinPage ? 1 : 0; });
EM_JS(void, vomarin_title, (const char* utf8), {
    if (globalThis.vomarinPage) globalThis.vomarinPage.title(UTF8ToString(utf8));
});
EM_JS(void, vomarin_play, (const int16_t* frames, int count), {
    if (globalThis.vomarinPage)
        globalThis.vomarinPage.play(HEAP16.subarray(frames >> 1, (frames >> 1) + count * 2));
});
EM_JS(void, vomarin_wait, (int ms), {
    Asyncify.handleSleep(function(wakeUp) {
        if (ms < 0 && typeof requestAnimationFrame == 'function') {
            requestAnimationFrame(function() { wakeUp(); });
            return;
        }
        // A timed wait ends early when the page queues input (vomarin_wake).
        var timer = 0;
        var wake = function() {
            if (Module.vomarinWake != wake) return;
            Module.vomarinWake = null;
            clearTimeout(timer);
            wakeUp();
        };
        Module.vomarinWake = wake;
        timer = setTimeout(wake, ms < 0 ? 0 : ms);
    });
});
// Called from the engine while the page's event handler runs: the frame loop
// goes on once that handler has returned.
EM_JS(void, vomarin_wake, (), {
    var wake = Module.vomarinWake;
    if (wake) Promise.resolve().then(wake);
});

namespace web_page {

bool Interactive() {
    return vomarin_interactive() != 0;
}
void ShowPicture(const uint8_t* rgb, int width, int height) {
    vomarin_show(rgb, width, height);
}
void Ended(int exitCode) {
    vomarin_ended(exitCode);
}
void SetTitle(const std::string& utf8) {
    vomarin_title(utf8.c_str());
}
void Wait(int ms) {
    vomarin_wait(ms);
}
void Wake() {
    vomarin_wake();
}
double NowMs() {
    return emscripten_get_now();
}
void PlaySamples(const int16_t* frames, size_t count) {
    vomarin_play(frames, int(count));
}
std::deque<InputEvent>& PendingInput() {
    static std::deque<InputEvent> pending;
    return pending;
}

}  // namespace web_page

// Called by the page's event handlers (player.js), in the order the events came.
namespace {
InputEvent& Queue(InputKind kind, int vk, int x, int y, std::string text = {}) {
    InputEvent ev;
    ev.kind = kind;
    ev.vk = vk;
    ev.x = x;
    ev.y = y;
    ev.text = std::move(text);
    // The frame loop goes on once the page's handler has returned (a caller
    // may still fill in the event).
    vomarin_wake();
    return web_page::PendingInput().emplace_back(std::move(ev));
}
}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void vomarin_web_move(int x, int y) {
    Queue(InputKind::Move, 0, x, y);
}
EMSCRIPTEN_KEEPALIVE void vomarin_web_button(int right) {
    Queue(right ? InputKind::RButton : InputKind::LButton, 0, 0, 0);
}
EMSCRIPTEN_KEEPALIVE void vomarin_web_key(int vk) {
    Queue(InputKind::Key, vk, 0, 0);
}
// A key and the printable character it typed (the page's, with Shift and the
// keyboard's layout), as the desktop's text events give it.
EMSCRIPTEN_KEEPALIVE void vomarin_web_key_char(int vk, int ch) {
    if (ch < 0x20 || ch >= 0x7F) ch = 0;
    Queue(InputKind::Key, vk, 0, 0, ch ? std::string(1, char(ch)) : std::string());
}
// A key with Alt held: the engine's own keys (the backlog, auto mode, ...).
EMSCRIPTEN_KEEPALIVE void vomarin_web_alt_key(int vk) {
    Queue(InputKind::Key, vk, 0, 0).alt = true;
}
// Ctrl held (1) or released (0): fast-forward. The page releases it when it
// loses the keyboard, as the key's release then goes elsewhere.
EMSCRIPTEN_KEEPALIVE void vomarin_web_ctrl(int down) {
    Queue(down ? InputKind::CtrlDown : InputKind::CtrlUp, 0, 0, 0);
}
// The wheel turned `notches` (positive: up, away from the player).
EMSCRIPTEN_KEEPALIVE void vomarin_web_wheel(int notches) {
    Queue(InputKind::Wheel, 0, 0, 0).notches = notches;
}
// A gamepad button (a PadButton) went down (1) or came up (0). The page
// merges every pad the browser lists into one, so a pad pulled out has let
// go of its buttons by then.
EMSCRIPTEN_KEEPALIVE void vomarin_web_pad(int button, int down) {
    if (button < 0 || button >= kPadButtonCount) return;
    Queue(down ? InputKind::PadDown : InputKind::PadUp, 0, 0, 0).padButton = button;
}
EMSCRIPTEN_KEEPALIVE void vomarin_web_text(const char* utf8) {
    Queue(InputKind::Text, 0, 0, 0, utf8);
}
EMSCRIPTEN_KEEPALIVE void vomarin_web_close() {
    Queue(InputKind::Close, 0, 0, 0);
}
}
