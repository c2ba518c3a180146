#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kTextBufferSize = 1024;

// Per task: the text being shown, the pen and the click-wait mark. The text
// subsystem draws with it; it sits in the task's record because starting a
// task resets it.
struct MessageRecord {
    uint8_t windowSlot = 0;
    uint8_t backingSlot = 0;
    uint8_t fontSlot = 0;
    int32_t revealSpeed = 0;
    uint8_t revealFlags = 0;  // bit 0 ClickCompletes, bit 7 CompleteNow
    size_t textPointer = 0;   // index of the next character to reveal in textBuffer
    std::array<char, kTextBufferSize> textBuffer{};
    uint16_t penX = 0, penY = 0;
    uint8_t inputVariable = 0;
    uint32_t inputCommandOffset = 0;  // where the input box was asked for (the text hook says)
    std::array<std::array<char, 3>, 2> cursorGlyphs{};
    uint8_t animationSlot = 255;
    uint16_t markX = 0, markY = 0;
    uint16_t markWidth = 16, markHeight = 16;
    uint16_t backingX = 0, backingY = 0;
    std::array<uint16_t, 3> frameX{}, frameY{};

    // What StartTask resets; the text, the fonts and the backing keep what they held.
    void ResetForStart() {
        windowSlot = 0;
        revealSpeed = 0;
        revealFlags = 0;
        penX = penY = 0;
        animationSlot = 255;
        markX = markY = 0;
        markWidth = markHeight = 16;
    }
};
constexpr uint8_t kClickCompletes = 0x01;
constexpr uint8_t kCompleteNow = 0x80;
