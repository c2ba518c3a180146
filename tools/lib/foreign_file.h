#pragma once
// Files that are no single entry at all (a whole archive, a PNG picture, a WAV
// file), told from their first bytes, so a tool given one refuses it with one
// line saying what it is and what takes it, instead of reading it as an entry.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// "an archive (3 entries): sciarc extract writes its entries, ...",
// or none when the bytes are none of those files. With `notWhat` ("an image
// entry") the line says what it is not before the advice.
std::optional<std::string> DescribeForeignFile(std::span<const uint8_t> bytes,
                                               const std::string& notWhat = "");
