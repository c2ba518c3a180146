#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/gamepad.h"

union SDL_Event;
struct _SDL_GameController;
class SdlTestPad;

// The desktop's gamepads: SDL's game controllers, opened as they are plugged in
// (those present at the start arrive as plugged in too) and closed as they are
// pulled out. Their buttons become the gamepad messages of platform/gamepad.h,
// with SDL's instance id as the pad's id; a pad pulled out is kPadRemovedMessage.
// The left stick is the d-pad too (StickAxis).
// Each pad plugged in and pulled out is named in a line on stderr.
// Without the game-controller subsystem there are simply no pads.
//
// Test hook: VOMARIN_TEST_PAD="MS:STEP,MS:STEP,..." drives SDL's virtual
// joystick, MS counted from the first window: STEP `attach` plugs in a virtual
// game controller, `detach` pulls it out, a button name (a, b, start,
// rightshoulder, dpup, dpdown, dpleft, dpright) presses that button and lets
// it go 50 ms later, `leftx+`, `leftx-`, `lefty+`, `lefty-` push the left stick
// all the way right, left, down, up and let it back 50 ms later. The tests play
// a real hot-plug so, without a device.
// The engine's name for one of SDL's game-controller buttons; none for a
// button the engine gives no meaning.
std::optional<PadButton> PadButtonOfSdl(uint8_t sdlButton);
// A game controller's event the message box cannot use but the gamepads must
// see after it (a pad plugged in or pulled out, a button let go).
bool PadEventForLater(const SDL_Event& e);
// The axis of `stick` that one of SDL's game-controller axes moves; none for
// an axis the engine gives no meaning. Its values come divided by 32768.
StickAxis* LeftStickAxis(LeftStick& stick, uint8_t sdlAxis);

class SdlGamepads {
public:
    using Push = std::function<void(uint32_t message, uint32_t wParam, int32_t lParam)>;

    SdlGamepads();
    ~SdlGamepads();
    SdlGamepads(const SdlGamepads&) = delete;
    SdlGamepads& operator=(const SdlGamepads&) = delete;

    // The first window is shown: the test hook's clock starts.
    void WindowShown();
    // Before SDL is asked for events: the test hook's steps that are due.
    void Poll();
    // The test hook still has steps to play (the loop must come back to Poll soon).
    bool TestStepsPending() const;
    // True when `e` was a game controller's event; its messages went to `push`.
    bool Translate(const SDL_Event& e, const Push& push);

private:
    bool ready_ = false;
    std::map<int32_t, _SDL_GameController*> open_;  // by instance id
    std::map<int32_t, LeftStick> sticks_;           // by instance id
    std::unique_ptr<SdlTestPad> testPad_;
};
