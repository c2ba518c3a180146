#pragma once
// Word wrap of messages, for translated games (--text-wrap word): a line that
// would cross its bitmap's right edge less the x where the message began (so
// both margins match) breaks before the word that crosses it and goes on one
// line step down at that x. Between two words of a Latin text the break
// follows the space; CJK text breaks between any two characters, never before
// closing punctuation nor after opening punctuation.
#include <cstddef>
#include <cstdint>
#include <string_view>

struct Machine;

// Whether a line may break before the character at byte `at` of `text` (the
// text's characters as the reveal steps through them).
bool BreakBefore(std::string_view text, size_t at, int codepage);

// Before the character at `at` of the current task's message text is drawn in
// `slot` with `fontSlot`: when a line may break there and the word that
// starts there would cross the edge, the task's pen moves to the next line.
void WrapBeforeWord(Machine& m, uint8_t slot, uint8_t fontSlot, std::string_view text, size_t at);
