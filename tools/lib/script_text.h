#pragma once
// Quoted texts of the script source: UTF-8 in the source, bytes of the game's
// code page in the block. Shared by the assembler and the disassembler so the
// two agree on every escape.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The body of a quoted literal (between the quotes, escapes still written out)
// as block bytes. ASCII stays as it is, other characters go through the code
// page, \xNN gives the raw byte. On a fault: none, and `error` says why.
std::optional<std::string> DecodeQuoted(std::string_view body, int codepage, std::string& error);

// The bytes as a quoted literal that DecodeQuoted turns back into exactly the
// same bytes: characters that convert both ways are written in UTF-8, every
// other byte as \xNN.
std::string QuoteBytes(std::string_view bytes, int codepage);

// The byte count of a click-wait mark's leading `count` characters as the
// engine reads them (0x81-0xFE starts a two-byte character, whatever the code
// page); none when the bytes end first.
std::optional<size_t> MarkLength(std::string_view bytes, int count = 2);
