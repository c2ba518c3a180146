// What the gamepad's buttons stand for outside menus, and the right shoulder
// held across several pads and a pad pulled out. (The menus and the input box
// are played on the demo, tests/e2e/reading_assists_test.cpp.)
#include "app/player/gamepad.h"

#include <gtest/gtest.h>

#include "app/player/engine_keys.h"
#include "platform/replay/input_script.h"
#include "platform/replay/scripted_input.h"
#include "tests/unit/app/shell_fixture.h"

namespace {

WindowMessage Down(PadButton b, int32_t pad = 7) {
    return {kPadButtonDownMessage, uint32_t(b), pad};
}
WindowMessage Up(PadButton b, int32_t pad = 7) {
    return {kPadButtonUpMessage, uint32_t(b), pad};
}

// The first message the scripted player makes for one input-file line.
WindowMessage ScriptedMessage(const std::string& line) {
    InputScript script;
    std::string error;
    EXPECT_TRUE(ParseInputScript(line, "test", script, error)) << error;
    ScriptedInput input(script.events, 936, nullptr);
    WindowMessage out;
    EXPECT_TRUE(input.Next(0, true, WindowRect{0, 0, 100, 100}, out)) << line;
    return out;
}

struct PadShell : ShellMachine {
    PadShell() {
        EXPECT_TRUE(Open());
        m->window.mouseX = 12;
        m->window.mouseY = 34;
    }
    ~PadShell() { SystemClose(*m); }
    std::vector<WindowMessage> Take(const WindowMessage& msg) {
        std::vector<WindowMessage> standsFor;
        EXPECT_TRUE(GamepadTake(*m, msg, standsFor)) << msg.message;
        return standsFor;
    }
};

TEST(Gamepad, ButtonsOutsideMenusStandForTheMouseAndTheBacklogKey) {
    PadShell s;
    const int32_t pointer =
        ScreenPoint(12, 34);  // client (12, 34), as the button messages carry it
    WindowRect r;
    ASSERT_TRUE(s.m->window.handle->GetRect(r));
    const int32_t screen = ScreenPoint(12 + r.left + win32::SM_CXDLGFRAME,
                                       34 + r.top + win32::SM_CYCAPTION + win32::SM_CYDLGFRAME);
    struct Case {
        PadButton button;
        std::vector<WindowMessage> expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {PadButton::A, {{win32::WM_LBUTTONDOWN, 1, pointer}}},
             {PadButton::B, {{win32::WM_RBUTTONDOWN, 2, pointer}}},
             // Start is Alt+B exactly as a keyboard (and the input file) gives it.
             {PadButton::Start, {ScriptedMessage("0 key " + std::to_string(kBacklogKey) + " alt")}},
             // Back is Alt+O, the settings panel, likewise.
             {PadButton::Back, {ScriptedMessage("0 key " + std::to_string(kSettingsKey) + " alt")}},
             {PadButton::DpadUp, {{win32::WM_MOUSEWHEEL, 120u << 16, screen}}},
             {PadButton::DpadDown,
              {{win32::WM_MOUSEWHEEL, uint32_t(uint16_t(-120)) << 16, screen}}},
             {PadButton::DpadLeft, {}},
             {PadButton::DpadRight, {}},
             {PadButton::RightShoulder, {}},
         }) {
        const std::string name(kPadButtonNames[int(c.button)]);
        std::vector<WindowMessage> got = s.Take(Down(c.button));
        ASSERT_EQ(got.size(), c.expected.size()) << name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].message, c.expected[i].message) << name;
            EXPECT_EQ(got[i].wParam, c.expected[i].wParam) << name;
            EXPECT_EQ(got[i].lParam, c.expected[i].lParam) << name;
        }
        // A second press without a release (seen twice) does nothing; the release neither.
        EXPECT_TRUE(s.Take(Down(c.button)).empty()) << name;
        EXPECT_TRUE(s.Take(Up(c.button)).empty()) << name;
    }
    // Anything else is no gamepad's.
    std::vector<WindowMessage> none;
    EXPECT_FALSE(GamepadTake(*s.m, {win32::WM_LBUTTONDOWN, 1, pointer}, none));
    // A button number no pad has is taken and does nothing.
    EXPECT_TRUE(s.Take({kPadButtonDownMessage, uint32_t(kPadButtonCount), 7}).empty());
}

TEST(Gamepad, TheRightShoulderOfAnyPadHoldsFastForward) {
    struct Step {
        WindowMessage msg;
        bool held;  // shoulderHeld after it
    };
    PadShell s;
    for (const Step& step : std::initializer_list<Step>{
             {Down(PadButton::RightShoulder, 1), true},
             {Down(PadButton::RightShoulder, 2), true},
             {Up(PadButton::RightShoulder, 1), true},  // pad 2 still holds it
             {Up(PadButton::RightShoulder, 2), false},
             {Down(PadButton::RightShoulder, 1), true},
             {Down(PadButton::A, 2), true},
             {{kPadRemovedMessage, 2, 2}, true},   // the other pad's leaving changes nothing
             {{kPadRemovedMessage, 0, 1}, false},  // pulled out while held: released
             {Up(PadButton::RightShoulder, 1), false},
         }) {
        s.Take(step.msg);
        EXPECT_EQ(s.A().assists.shoulderHeld, step.held)
            << step.msg.message << " " << step.msg.wParam << " pad " << step.msg.lParam;
    }
    EXPECT_TRUE(s.A().gamepads.held.empty());
}

}  // namespace
