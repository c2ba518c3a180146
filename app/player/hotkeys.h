/*
 * Holds the player's key help as constant text, with nothing here that binds or decodes a key.
 * MenuKeysTake, for one, handles the arrow keys and Space without reading these rows, so a change
 * in what a key does needs its row changed by hand.
 */
#pragma once
#include <string_view>

// Every key the engine itself takes before the game sees it, for --help,
// README and the man page. A player feature adds its rows here.
struct Hotkey {
    // Both fields view string literals, which live as long as the program, so a row owns nothing
    // and copies cheaply. Commas part alternatives, and "(held)" marks a key that acts while it is
    // down.
    std::string_view keys;
    // One running text without line breaks. The long ones are adjacent literals joined with
    // nothing between them, so the space at a split has to stand inside the quotes, as in "Page "
    // before "Down scroll".
    std::string_view action;
};

// The array takes its length from its rows, so a new row needs no count changed. Figures such as
// the 200 messages and slots 1-9 are plain text here and follow no constant.
inline constexpr Hotkey kHotkeys[] = {
    {"Alt+Enter", "toggle desktop full screen (the game's own full-screen state follows)"},
    {"Alt+F4", "close the window (as its close box)"},
    {"Ctrl (held)",
     "fast-forward: text completes at once, click waits end, timed waits run faster"},
    {"Alt+S",
     "skip read text: fast-forward through messages already seen, stop at the first unseen"},
    {"Alt+A", "auto mode: a finished message goes on by itself after a delay (a mark shows it)"},
    {"Alt+B, wheel up",
     "the backlog: the last 200 messages over the paused game; wheel, Up, Down, Page Up, Page "
     "Down scroll; wheel down past the end, Esc, a right click or Alt+B close it"},
    {"Alt+Q",
     "quick save: a snapshot of the whole game into the quick slot (the game's data folder)"},
    {"Alt+L",
     "quick load: back to the quick slot's snapshot (the engine's box asks first; what was played "
     "since is lost)"},
    {"Alt+M",
     "the slot menu over the paused game: the quick slot and slots 1-9 with thumbnails and "
     "times; Up, Down or the pointer select, Return or a click goes back to a slot (the box asks "
     "first), S takes the game into it (the box asks before it replaces one); Esc, a right click "
     "or Alt+M close it"},
    {"Alt+O",
     "the settings panel over the paused game: text speed, fast-forward factor, auto mode's "
     "delay, skip of unseen text, keep skipping after choices, master volume, mute, scale mode, "
     "filter, window or full screen, interface language, and these keys; Up, Down or the "
     "pointer select, Left, Right, Return, a click or the wheel change (a notice says the new "
     "value; saved in the preferences at once); Esc, a right click or Alt+O close it"},
    {"Arrow keys",
     "in a choice or button menu: the pointer to the next (Down, Right) or previous (Up, Left) "
     "item"},
    {"Space", "in a choice or button menu: select the item under the pointer (as Return)"},
    {"Gamepad d-pad or left stick",
     "in a choice or button menu: the pointer to the next (down, right) or previous (up, left) "
     "item; over the backlog, slot menu or settings panel: the arrow keys; elsewhere up and down "
     "turn the mouse "
     "wheel a notch"},
    {"Gamepad A",
     "in a choice or button menu, over the backlog, slot menu or settings panel and in a text box: "
     "Return; "
     "elsewhere a left click at the pointer"},
    {"Gamepad B", "a right click at the pointer"},
    {"Gamepad right shoulder (held)", "fast-forward, as held Ctrl"},
    {"Gamepad Start", "open the backlog (as Alt+B)"},
    {"Gamepad Back", "open the settings panel (as Alt+O)"},
    {"Print Screen", "write the game's picture as PNG into the pictures folder's Vomarin/"},
};
