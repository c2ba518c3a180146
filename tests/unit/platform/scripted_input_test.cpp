// The scripted player's `text` lines: one character a frame, as the input box
// takes them, and the events after a line wait for its last character.
#include "platform/replay/scripted_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/replay/input_script.h"
#include "platform/win32_ids.h"

namespace {

// The messages of each round between two frames, "C61" for a WM_CHAR of
// 0x61, "K0D" for a WM_KEYDOWN of 13, rounds separated by "|".
std::string Rounds(const std::string& script, int codepage, int rounds) {
    InputScript parsed;
    std::string error;
    EXPECT_TRUE(ParseInputScript(script, "test", parsed, error)) << error;
    ScriptedInput input(parsed.events, codepage, nullptr);
    std::string out;
    for (int r = 0; r < rounds; ++r) {
        if (r) out += "|";
        WindowMessage m;
        while (input.Next(uint64_t(r) * 10, true, WindowRect{0, 0, 100, 100}, m)) {
            char buf[16];
            if (m.message == win32::WM_CHAR)
                std::snprintf(buf, sizeof buf, "C%02X", unsigned(m.wParam));
            else if (m.message == win32::WM_KEYDOWN)
                std::snprintf(buf, sizeof buf, "K%02X", unsigned(m.wParam));
            else
                std::snprintf(buf, sizeof buf, "M%X", unsigned(m.message));
            out += buf;
        }
    }
    return out;
}

TEST(ScriptedInput, TextTypesOneCharacterAFrame) {
    struct Case {
        const char* script;
        int codepage;
        const char* rounds;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"0 text abc\n", 936, "C61|C62|C63|"},
             {"0 text abc\n0 key 13\n", 936, "C61|C62|C63|K0DC0D"},
             // A two-byte character goes as its two bytes in one frame.
             {"0 text 小明\n", 936, "CD0CA1|CC3CF7||"},
             {"0 text aい\n", 932, "C61|C82CA2||"},
             // A key due before the text comes first, one due later after it.
             {"0 key 65\n0 text xy\n10 key 66\n", 936, "K41C61C78|C79|K42C62|"},
         })
        EXPECT_EQ(Rounds(c.script, c.codepage, 4), c.rounds) << c.script;
}

// A key the page gives with the character it typed (Shift, punctuation, the
// keyboard's layout) types that character; without one, the key's own.
TEST(ScriptedInput, AKeyTypesTheCharacterItCameWith) {
    struct Case {
        int vk;
        const char* text;
        const char* messages;
    };
    for (const Case& c : std::initializer_list<Case>{
             {'L', "", "K4CC6C"},
             {'L', "L", "K4CC4C"},
             {0xBA, ";", "KBAC3B"},  // VK_OEM_1 on a US keyboard
             {0xBA, "", "KBA"},
             {'2', "@", "K32C40"},
             {13, "", "K0DC0D"},
             // Anything but one printable ASCII character is not the key's.
             {'A', "\xE3\x81\x82", "K41C61"},
             {'A', "ab", "K41C61"},
             {'A', "\x7F", "K41C61"},
         }) {
        InputEvent ev;
        ev.kind = InputKind::Key;
        ev.vk = c.vk;
        ev.text = c.text;
        ScriptedInput input({ev}, 932, nullptr);
        std::string out;
        WindowMessage m;
        while (input.Next(0, true, WindowRect{0, 0, 100, 100}, m)) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%c%02X", m.message == win32::WM_CHAR ? 'C' : 'K',
                          unsigned(m.wParam));
            out += buf;
        }
        EXPECT_EQ(out, c.messages) << c.vk << " " << c.text;
    }
}

}  // namespace
