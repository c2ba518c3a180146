#pragma once
#include <string>
#include <string_view>

// The engine's own long box texts broken into lines a box can show: the box
// draws lines as they come (as the game's boxes must be drawn), so a sentence
// with a long path would make a box wider than the screen. Lines break at
// spaces (which go), after '/' in a path, and between two CJK characters,
// never before closing punctuation (。、，）」：). `columns` counts a CJK
// character as two. A word longer than a line stays whole.
std::string WrapBoxText(std::string_view utf8, int columns);

// The columns of the engine's explaining boxes (about 450 pixels of its font).
inline constexpr int kBoxColumns = 64;
