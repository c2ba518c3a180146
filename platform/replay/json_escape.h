#pragma once
#include <string>
#include <string_view>

// JSON string escaping of UTF-8 text (control characters as \u00XX).
std::string JsonEscape(std::string_view utf8);
