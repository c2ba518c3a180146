/*
 * Drives the button logic of a message box without opening a window: flags choose the buttons and
 * the starting focus, and keys, pad buttons or clicks then go in. Each input returns the id it
 * answers with, or 0 when the box stays open, so a moved focus is seen by pressing Return or A
 * afterwards. A set remembers its focus between calls, so the table-driven cases build a fresh one
 * for each row.
 */
#include "platform/desktop/box_buttons.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/win32_ids.h"

namespace {

using namespace win32;

// One row per flag combination. An answer of 0 means that the input leaves the box open.
struct SetCase {
    const char* name;
    uint32_t flags;
    std::vector<int> ids;
    int returnAnswers;  // Return (and Space) with the focus where the box starts it
    // 0 for sets without a Cancel button, except the lone OK, which Esc answers with IDOK.
    int escapeAnswers;  // Esc and the close box
};

TEST(BoxButtonSet, ButtonsDefaultAndEscapeOfEverySet) {
    // A default that the set lacks falls back to the first button: Yes/No with a third default
    // starts on Yes, and a lone OK with a second default starts on OK. Icon bits in the flags
    // change neither the buttons nor the focus.
    for (const SetCase& c : std::initializer_list<SetCase>{
             {"OK", MB_OK, {IDOK}, IDOK, IDOK},
             {"OK/Cancel", MB_OKCANCEL, {IDOK, IDCANCEL}, IDOK, IDCANCEL},
             {"OK/Cancel, second default",
              MB_OKCANCEL | MB_DEFBUTTON2,
              {IDOK, IDCANCEL},
              IDCANCEL,
              IDCANCEL},
             {"Abort/Retry/Ignore", MB_ABORTRETRYIGNORE, {IDABORT, IDRETRY, IDIGNORE}, IDABORT, 0},
             {"Abort/Retry/Ignore, third default",
              MB_ABORTRETRYIGNORE | MB_DEFBUTTON3,
              {IDABORT, IDRETRY, IDIGNORE},
              IDIGNORE,
              0},
             {"Yes/No/Cancel", MB_YESNOCANCEL, {IDYES, IDNO, IDCANCEL}, IDYES, IDCANCEL},
             {"Yes/No/Cancel, third default",
              MB_YESNOCANCEL | MB_DEFBUTTON3,
              {IDYES, IDNO, IDCANCEL},
              IDCANCEL,
              IDCANCEL},
             {"Yes/No", MB_YESNO, {IDYES, IDNO}, IDYES, 0},
             {"Yes/No, second default", MB_YESNO | MB_DEFBUTTON2, {IDYES, IDNO}, IDNO, 0},
             {"Yes/No, a third default it lacks",
              MB_YESNO | MB_DEFBUTTON3,
              {IDYES, IDNO},
              IDYES,
              0},
             {"Retry/Cancel", MB_RETRYCANCEL, {IDRETRY, IDCANCEL}, IDRETRY, IDCANCEL},
             {"OK with an icon", MB_OK | MB_ICONHAND | MB_DEFBUTTON2, {IDOK}, IDOK, IDOK},
         }) {
        BoxButtonSet set(c.flags);
        EXPECT_EQ(set.Ids(), c.ids) << c.name;
        // Return and Space press the focused button without moving the focus, so the checks can
        // share one set.
        EXPECT_EQ(set.OnKey(VK_RETURN, false), c.returnAnswers) << c.name << ": Return";
        EXPECT_EQ(set.OnKey(VK_SPACE, false), c.returnAnswers) << c.name << ": Space";
        EXPECT_EQ(set.OnKey(VK_ESCAPE, false), c.escapeAnswers) << c.name << ": Esc";
        EXPECT_EQ(set.OnClose(), c.escapeAnswers) << c.name << ": close box";
    }
}

struct FocusCase {
    const char* name;
    // Applied in order from the default focus on Yes; none of them may answer the box.
    std::vector<std::pair<uint32_t, bool>> keys;  // vk, Shift held
    int answer;                                   // what Return then presses
};

TEST(BoxButtonSet, TabAndArrowsMoveTheFocusRound) {
    // The buttons are Yes, No, Cancel at positions 0 to 2, and the focus wraps at both ends. Three
    // Tabs go 1, 2, 0 and end on Yes; Left or Shift+Tab from 0 goes to 2, which is Cancel.
    for (const FocusCase& c : std::initializer_list<FocusCase>{
             {"Tab", {{VK_TAB, false}}, IDNO},
             {"Tab twice", {{VK_TAB, false}, {VK_TAB, false}}, IDCANCEL},
             {"Tab round to the first", {{VK_TAB, false}, {VK_TAB, false}, {VK_TAB, false}}, IDYES},
             {"Shift+Tab from the first wraps to the last", {{VK_TAB, true}}, IDCANCEL},
             {"Right then Down", {{VK_RIGHT, false}, {VK_DOWN, false}}, IDCANCEL},
             {"Left wraps", {{VK_LEFT, false}}, IDCANCEL},
             {"Up after Right", {{VK_RIGHT, false}, {VK_UP, false}}, IDYES},
             {"other keys change nothing", {{'A', false}, {VK_SHIFT, false}}, IDYES},
         }) {
        BoxButtonSet set(MB_YESNOCANCEL);
        // 0 is required for moves and for ignored keys alike, so only the Return below tells them
        // apart.
        for (auto [vk, shift] : c.keys) EXPECT_EQ(set.OnKey(vk, shift), 0) << c.name;
        EXPECT_EQ(set.OnKey(VK_RETURN, false), c.answer) << c.name;
    }
}

// A gamepad: the d-pad moves the focus as the arrows do, A presses, B is Esc.
TEST(BoxButtonSet, AGamepadAnswersAsTheKeysDo) {
    struct Case {
        uint32_t flags;
        // Pressed before the deciding button. Start and the right shoulder are included to show
        // that they neither answer nor move the focus.
        std::vector<PadButton> moves;
        PadButton press;
        int answer;
    };
    // Right and Down step forward, Left and Up step back, with the same wrapping as the keys: Left
    // from Yes lands on Cancel, and Right then Up returns to Yes.
    for (const Case& c : std::initializer_list<Case>{
             {MB_YESNOCANCEL, {}, PadButton::A, IDYES},
             {MB_YESNOCANCEL, {PadButton::DpadRight}, PadButton::A, IDNO},
             {MB_YESNOCANCEL, {PadButton::DpadDown, PadButton::DpadDown}, PadButton::A, IDCANCEL},
             {MB_YESNOCANCEL, {PadButton::DpadLeft}, PadButton::A, IDCANCEL},
             {MB_YESNOCANCEL, {PadButton::DpadRight, PadButton::DpadUp}, PadButton::A, IDYES},
             {MB_YESNOCANCEL, {PadButton::Start, PadButton::RightShoulder}, PadButton::A, IDYES},
             {MB_YESNOCANCEL, {}, PadButton::B, IDCANCEL},
             {MB_YESNO, {}, PadButton::B, 0},  // Yes/No needs a real choice, as with Esc
         }) {
        BoxButtonSet set(c.flags);
        for (PadButton b : c.moves) EXPECT_EQ(set.OnPad(b), 0);
        // B answers Cancel only where the set has that button; with Yes/No it returns 0 and the
        // player still has to choose.
        EXPECT_EQ(set.OnPad(c.press), c.answer) << c.flags << " " << c.moves.size();
    }
}

TEST(BoxButtonSet, AClickAnswersItsButtonAndNothingOutsideTheSet) {
    BoxButtonSet set(MB_RETRYCANCEL);
    // OnClick takes a position, not a button id. Retry and Cancel are 0 and 1, so 2 is just past
    // the end and -1 is before the start; both are ignored.
    EXPECT_EQ(set.OnClick(2), 0);
    EXPECT_EQ(set.OnClick(-1), 0);
    EXPECT_EQ(set.OnClick(1), IDCANCEL);
    EXPECT_EQ(set.FocusedId(), IDCANCEL) << "the clicked button takes the focus";
}

TEST(BoxButtonSet, LabelsFollowTheCodePage) {
    struct LabelCase {
        int id, codepage;
        const char* label;
    };
    // Code page 932 gives Japanese labels and 936 Simplified Chinese, while the other pages tried,
    // 1252 and 950, give English. An id that no button here uses yields a question mark instead of
    // failing.
    for (const LabelCase& c : std::initializer_list<LabelCase>{{IDCANCEL, 932, "キャンセル"},
                                                               {IDRETRY, 932, "再試行"},
                                                               {IDNO, 932, "いいえ"},
                                                               {IDOK, 936, "确定"},
                                                               {IDIGNORE, 936, "忽略"},
                                                               {IDYES, 936, "是"},
                                                               {IDABORT, 1252, "Abort"},
                                                               {IDNO, 950, "No"},
                                                               {0, 932, "?"},
                                                               {8, 936, "?"}})
        EXPECT_EQ(BoxButtonLabel(c.id, c.codepage), c.label) << c.id << " in " << c.codepage;
}

}  // namespace
