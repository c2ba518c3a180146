#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// The page's side of the engine's message boxes (page/boxes.js): the box's
// picture drawn at its own size over the game's, in a dialog that names its
// caption, text and buttons for assistive technology, and the player's clicks
// and keys on it, apart from the game's input.
namespace web_page {

struct BoxShown {
    const std::vector<uint32_t>* argb = nullptr;  // ARGB pixels, rows top-down
    int width = 0, height = 0;
    std::string caption, text;        // UTF-8
    std::vector<std::string> labels;  // the buttons' labels in UTF-8, in order
    int focus = 0;                    // an index into labels
};
// Shows the box (again, after its focus moved).
void ShowBox(const BoxShown& box);
void HideBox();

// What the player did on the box: a press at (x, y) of its picture, a key (a
// Win32 virtual key, with Shift held or not), or a press of button `index`
// by its name (assistive technology presses the dialog's named buttons).
struct BoxInput {
    enum class Kind { Click, Key, Button } kind = Kind::Key;
    int x = 0, y = 0;
    int vk = 0;
    bool shift = false;
    int index = -1;
};
std::deque<BoxInput>& PendingBoxInput();

}  // namespace web_page
