/*
 * Turns SDL's game controller events into the engine's pad messages, and can play a scripted
 * virtual pad for tests. The event loop offers each event to Translate first, which opens and
 * closes pads, keeps them by joystick instance id and pushes messages carrying that id in lParam.
 * Left stick motion runs through state kept per pad and comes out as button messages too. Scripted
 * steps act on a virtual SDL joystick, so their input returns through the same events as a real
 * pad's; their clock starts when the window is shown, and Poll plays those that are due.
 */
#include "platform/sdl/sdl_gamepads.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gamepad.h"

namespace {

struct ButtonPair {
    SDL_GameControllerButton sdl;
    PadButton pad;
};
// Searched in both directions; a button with no row here produces no message.
constexpr ButtonPair kButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
};

SDL_GameControllerButton SdlOf(PadButton pad) {
    for (const ButtonPair& b : kButtons)
        if (b.pad == pad) return b.sdl;
    return SDL_CONTROLLER_BUTTON_INVALID;
}

// SDL may have no name for a controller, and a null pointer must not reach the %s of the log
// lines.
const char* Name(SDL_GameController* c) {
    const char* name = SDL_GameControllerName(c);
    return name ? name : "?";
}

// A press is let go this long after it went down.
constexpr uint32_t kTestPressMs = 50;

}  // namespace

std::optional<PadButton> PadButtonOfSdl(uint8_t sdlButton) {
    for (const ButtonPair& b : kButtons)
        if (b.sdl == sdlButton) return b.pad;
    return std::nullopt;
}

// Points into the caller's stick, so moving the axis updates the kept state. Null for the right
// stick and the triggers, which Translate then ignores.
StickAxis* LeftStickAxis(LeftStick& stick, uint8_t sdlAxis) {
    if (sdlAxis == SDL_CONTROLLER_AXIS_LEFTX) return &stick.x;
    if (sdlAxis == SDL_CONTROLLER_AXIS_LEFTY) return &stick.y;
    return nullptr;
}

// These events change lasting state: without the added event a pad is never opened and Translate
// drops its input, and without the release a button stays down for the receiver. Presses and axis
// motion are not included.
bool PadEventForLater(const SDL_Event& e) {
    return e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED ||
           e.type == SDL_CONTROLLERBUTTONUP;
}

// The VOMARIN_TEST_PAD steps, played on SDL's virtual joystick.
class SdlTestPad {
public:
    // Steps are "ms:what" separated by commas. "500:attach,800:leftx+" gives Attach at 500, the x
    // axis at 32767 at 800 and back at 0 at 850. An entry with no colon or an unknown word is
    // skipped, and a time that is no number reads as 0.
    explicit SdlTestPad(std::string_view steps) {
        while (!steps.empty()) {
            size_t comma = steps.find(',');
            std::string_view step = steps.substr(0, comma);
            // Moves on before the entry is checked, so the `continue` below cannot loop on the
            // same entry.
            steps = comma == std::string_view::npos ? std::string_view{} : steps.substr(comma + 1);
            size_t colon = step.find(':');
            if (colon == std::string_view::npos) continue;
            uint32_t ms =
                uint32_t(std::strtoul(std::string(step.substr(0, colon)).c_str(), nullptr, 10));
            std::string_view what = step.substr(colon + 1);
            if (what == "attach") {
                steps_.push_back({ms, Kind::Attach, SDL_CONTROLLER_BUTTON_INVALID});
            } else if (what == "detach") {
                steps_.push_back({ms, Kind::Detach, SDL_CONTROLLER_BUTTON_INVALID});
            } else if (what.size() == 6 && what.starts_with("left") &&
                       (what[4] == 'x' || what[4] == 'y') && (what[5] == '+' || what[5] == '-')) {
                const auto axis =
                    what[4] == 'x' ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY;
                steps_.push_back({ms, Kind::Axis, SDL_CONTROLLER_BUTTON_INVALID, axis,
                                  int16_t(what[5] == '+' ? 32767 : -32768)});
                steps_.push_back(
                    {ms + kTestPressMs, Kind::Axis, SDL_CONTROLLER_BUTTON_INVALID, axis, 0});
            } else if (auto pad = PadButtonNamed(what)) {
                steps_.push_back({ms, Kind::Down, SdlOf(*pad)});
                steps_.push_back({ms + kTestPressMs, Kind::Up, SdlOf(*pad)});
            }
        }
    }
    ~SdlTestPad() { Detach(); }

    bool Pending() const {
        for (const Step& s : steps_)
            if (!s.done) return true;
        return false;
    }

    // Only the first call sets the clock; showing another window does not restart the script.
    void Start() {
        if (!started_) start_ = SDL_GetTicks();
        started_ = true;
    }

    // Plays every step whose time has come, in list order, so a late call catches up on several at
    // once.
    void Poll() {
        if (!started_) return;
        const uint32_t now = SDL_GetTicks() - start_;
        for (Step& s : steps_) {
            if (s.done || now < s.ms) continue;
            s.done = true;
            switch (s.kind) {
                case Kind::Attach:
                    Attach();
                    break;
                case Kind::Detach:
                    Detach();
                    break;
                case Kind::Down:
                case Kind::Up:
                    // With no pad attached the step still counts as done and has no effect.
                    if (joystick_)
                        SDL_JoystickSetVirtualButton(joystick_, s.button,
                                                     s.kind == Kind::Down ? 1 : 0);
                    break;
                case Kind::Axis:
                    if (joystick_) SDL_JoystickSetVirtualAxis(joystick_, s.axis, s.value);
                    break;
            }
        }
    }

private:
    enum class Kind { Attach, Detach, Down, Up, Axis };
    // `ms` counts from Start. Down and Up use `button`, Axis uses `axis` and `value`; played steps
    // stay in the list, marked `done`.
    struct Step {
        uint32_t ms;
        Kind kind;
        SDL_GameControllerButton button;
        SDL_GameControllerAxis axis = SDL_CONTROLLER_AXIS_INVALID;
        int16_t value = 0;
        bool done = false;
    };

    void Attach() {
        if (joystick_) return;
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Sized by SDL's controller enums so that a step's button and axis values serve directly
        // as joystick indexes.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Vomarin test pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index < 0) {
            std::fprintf(stderr, "vomarin: the test pad cannot be attached: %s\n", SDL_GetError());
            return;
        }
        joystick_ = SDL_JoystickOpen(index);
    }

    void Detach() {
        if (!joystick_) return;
        // The id must be read before the close. Detaching wants a device index, which shifts as
        // pads come and go, so the index is looked up again by id.
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
    }

    std::vector<Step> steps_;
    bool started_ = false;
    uint32_t start_ = 0;
    SDL_Joystick* joystick_ = nullptr;
};

// If the subsystem fails to start, no test pad is made and the destructor does not quit it.
SdlGamepads::SdlGamepads() {
    ready_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!ready_) return;
    if (const char* steps = std::getenv("VOMARIN_TEST_PAD"))
        testPad_ = std::make_unique<SdlTestPad>(steps);
}

SdlGamepads::~SdlGamepads() {
    // The virtual pad and the open controllers must be released while the subsystem still runs.
    testPad_.reset();
    for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
    open_.clear();
    if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlGamepads::WindowShown() {
    if (testPad_) testPad_->Start();
}

// The event loop shortens its idle wait while this is true, since a step falling due wakes
// nothing.
bool SdlGamepads::TestStepsPending() const {
    return testPad_ && testPad_->Pending();
}

void SdlGamepads::Poll() {
    if (testPad_) testPad_->Poll();
}

// True means the event is used up, even when it came from a pad that is not open; false leaves it
// to the event loop's own switch.
bool SdlGamepads::Translate(const SDL_Event& e, const Push& push) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is the device index here; the pad is known by its instance id after.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) return true;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (open_.count(id)) {
                // SDL counts opens of one device, so this drops only the extra reference and the
                // stored handle stays valid.
                SDL_GameControllerClose(c);  // announced twice: once opened is enough
                return true;
            }
            open_[id] = c;
            std::fprintf(stderr, "vomarin: gamepad \"%s\" plugged in\n", Name(c));
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // Here `which` is already the instance id, unlike in the added event.
            auto it = open_.find(e.cdevice.which);
            if (it == open_.end()) return true;
            std::fprintf(stderr, "vomarin: gamepad \"%s\" pulled out\n", Name(it->second));
            SDL_GameControllerClose(it->second);
            open_.erase(it);
            sticks_.erase(e.cdevice.which);
            push(kPadRemovedMessage, 0, e.cdevice.which);
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!open_.count(e.cbutton.which)) return true;
            if (auto pad = PadButtonOfSdl(e.cbutton.button))
                push(e.type == SDL_CONTROLLERBUTTONDOWN ? kPadButtonDownMessage
                                                        : kPadButtonUpMessage,
                     uint32_t(*pad), e.cbutton.which);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION:
            if (!open_.count(e.caxis.which)) return true;
            // The pad's stick state is created on its first motion. Dividing maps -32768 to -1.0
            // and 32767 to just under 1.0; one motion may report several presses or releases
            // through the callback.
            if (StickAxis* axis = LeftStickAxis(sticks_[e.caxis.which], e.caxis.axis))
                axis->Move(e.caxis.value / 32768.0, [&](PadButton b, bool down) {
                    push(down ? kPadButtonDownMessage : kPadButtonUpMessage, uint32_t(b),
                         e.caxis.which);
                });
            return true;
        default:
            return false;
    }
}
