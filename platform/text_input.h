#pragma once
#include <string>

// The input method (IMM): text entry on or off, the composition window placed
// at the caret, committed text delivered as WM_CHAR bytes in the game's code page.
class TextInput {
public:
    virtual ~TextInput() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void SetCompositionRect(int x, int y, int width, int height) = 0;
};
