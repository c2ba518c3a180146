#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The scripted player of a headless run (--input FILE), one event per line:
//   <ms> key <vk>          vk decimal or 0x.., 1-255
//   <ms> key <vk> alt      the same key with Alt held (the engine's own keys)
//   <ms> ctrl down | up    Ctrl goes down / comes up (held: fast-forward)
//   <ms> wheel <n>         the mouse wheel turns n notches (positive = up), -100..100, not 0
//   <ms> pad <button> down | up   a gamepad button (kPadButtonNames) goes down / comes up
//   <ms> pad removed | added      the gamepad is pulled out / plugged in again
//   <ms> move <x> <y>      client point, -32768..32767
//   <ms> lbutton | rbutton
//   <ms> text <utf-8>      everything after the separator, as typed ('#' included)
//   <ms> close
//   <ms> fail write NAME   NAME is the rest of the line (it may hold spaces)
//   <ms> fail read NAME    the same for the next read of NAME
//   box <id>               1-7, the answer to the next message box
// '#' at the start of a word begins a comment (except inside a text); blank lines
// are skipped. Times are virtual ms since the start; numbers are decimal or 0x...
enum class InputKind {
    Key,
    Move,
    LButton,
    RButton,
    Text,
    Close,
    FailWrite,
    FailRead,
    CtrlDown,
    CtrlUp,
    Wheel,
    PadDown,
    PadUp,
    PadRemoved,
    PadAdded,
};

struct InputEvent {
    uint64_t ms = 0;
    InputKind kind = InputKind::Key;
    int vk = 0;
    bool alt = false;   // Key: with Alt held
    int notches = 0;    // Wheel
    int padButton = 0;  // PadDown, PadUp: a PadButton
    int x = 0, y = 0;
    std::string text;  // Text: the UTF-8 text; FailWrite, FailRead: the game's file name;
                       // Key: the printable ASCII character it typed, when known
    int line = 0;
};

struct InputScript {
    std::vector<InputEvent> events;  // in file order
    std::vector<int> boxAnswers;     // in file order
};

// False on the first malformed line; `error` is then "FILE:LINE: what is wrong".
bool ParseInputScript(std::string_view text, std::string_view fileName, InputScript& out,
                      std::string& error);
// Reads and parses the file; a file that cannot be read is an error too.
bool LoadInputScript(const std::string& path, InputScript& out, std::string& error);
