#include "vm/operands.h"

#include <algorithm>
#include <cstring>

int32_t Atoi(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    uint32_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        n = n * 10 + uint32_t(text[i] - '0');
    return int32_t(negative ? 0u - n : n);
}

std::string DecimalText(int32_t n) {
    return std::to_string(n);
}

std::string_view StringVariable::View() const {
    return std::string_view(text.data(), strnlen(text.data(), kStringLimit));
}

void StringVariable::Set(std::string_view s) {
    size_t n = std::min<size_t>(s.size(), kStringLimit);
    // The source may be this variable's own text; an empty view may have no data.
    if (n != 0) std::memmove(text.data(), s.data(), n);
    text[n] = 0;
}

void StringVariable::Append(std::string_view s) {
    size_t have = View().size();
    if (have >= size_t(kStringLimit)) return;
    size_t n = std::min(s.size(), size_t(kStringLimit) - have);
    if (n != 0) std::memmove(text.data() + have, s.data(), n);
    text[have + n] = 0;
}

namespace {
unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}
}  // namespace

// lstrcmpA: letters compare without case first; only texts that are equal that
// way are ordered by case, lower case first ("a" < "A"), as Windows sorts them.
int CompareTexts(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(a[i]), y = Fold(b[i]);
        if (x != y) return x > y ? 1 : 2;
    }
    if (a.size() != b.size()) return a.size() > b.size() ? 1 : 2;
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = a[i], y = b[i];
        if (x != y) return (x >= 'a' && x <= 'z') ? 2 : 1;
    }
    return 0;
}
