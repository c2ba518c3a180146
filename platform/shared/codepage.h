#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/codepage_bytes.h"

// Conversions between the engine's double-byte code pages and UTF-8, at the
// platform boundary only. Invalid or unmapped bytes become U+FFFD.
std::string ToUtf8(std::string_view bytes, int codepage);
// UTF-8 to the code page; characters the code page lacks become '?'.
std::string FromUtf8(std::string_view utf8, int codepage);
// One character code of a font's code page (a byte, or lead byte << 8 | trail)
// to its Unicode scalar; 0xFFFD when it does not decode.
char32_t CodeToUnicode(uint32_t code, int codepage);
// Appends one Unicode scalar as UTF-8 (1 to 4 bytes).
void AppendUtf8(std::string& out, char32_t c);
