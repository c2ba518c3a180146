#pragma once
#include <string>
#include <string_view>

#include "platform/shared/text_escapes.h"

// The escapes of a JSON string: every one of RFC 8259 is read; only \" and
// \\ are written, other control characters as \u00XX.
extern const EscapeRules kJsonEscapes;

// JSON string escaping of UTF-8 text (control characters as \u00XX).
std::string JsonEscape(std::string_view utf8);
