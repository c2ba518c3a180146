#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "text/text_state.h"

// The text cursor of a bitmap slot. An empty or missing slot does nothing; its
// queries give 0.
void SetTextCursor(Machine& m, uint8_t slot, uint16_t x, uint16_t y);
uint16_t GetTextCursorX(Machine& m, uint8_t slot);
uint16_t GetTextCursorY(Machine& m, uint8_t slot);
void HomeTextCursor(Machine& m, uint8_t slot);
void NewTextLine(Machine& m, uint8_t slot);
void SetLineStep(Machine& m, uint8_t slot, uint16_t step);

// A zero-terminated text buffer's text, from `from` on.
std::string_view BufferText(const std::array<char, kTextBufferSize>& b, size_t from = 0);
// The characters a reveal draws (a lead byte and its trail are one; control bytes none).
size_t CountMessageCharacters(std::string_view text, int codepage);

// Task text, with the current task's message record.
bool DrawSlotText(Machine& m, uint8_t slot, uint8_t fontSlot, std::string_view text);
// Without a text: the rest of the message at textPointer. Returns penY << 16 | penX.
uint32_t DrawMessageText(Machine& m, uint8_t slot, uint8_t fontSlot,
                         std::optional<std::string_view> text);
void NewMessageLine(Machine& m, uint8_t slot);
// True when a reveal started (the command then yields).
bool ShowMessage(Machine& m, uint8_t slot, uint8_t fontSlot, std::string_view source);
// Wait state 4.
void MessageReveal(Machine& m);
// The --texthook line of a shown message (the text already in UTF-8).
std::string TextHookLine(uint32_t t, int task, int slot, std::string_view utf8);
