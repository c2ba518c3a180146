#include "app/player/box_text_wrap.h"

#include <vector>

namespace {

// One character of UTF-8 text and the columns it takes.
struct Char {
    std::string_view bytes;
    int columns = 1;
    bool wide = false;
};

std::vector<Char> CharsOf(std::string_view s) {
    std::vector<Char> out;
    for (size_t i = 0; i < s.size();) {
        const uint8_t b = uint8_t(s[i]);
        size_t n = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        if (i + n > s.size()) n = s.size() - i;
        const bool wide = n >= 3;
        out.push_back({s.substr(i, n), wide ? 2 : 1, wide});
        i += n;
    }
    return out;
}

// Closing punctuation stays with the character before it.
bool ClosesLine(std::string_view c) {
    for (std::string_view p :
         {"。", "、", "，", "）", "」", "：", "！", "？", "；", ")", ":", ",", ".", "?", "!"})
        if (c == p) return true;
    return false;
}

// Whether a line may break before chars[i] (i > 0): after a '/' inside a
// path (not the one a path starts with), or beside a CJK character.
bool BreakBefore(const std::vector<Char>& chars, size_t i) {
    const Char &a = chars[i - 1], &b = chars[i];
    if (ClosesLine(b.bytes) || b.bytes == " ") return false;
    if (a.bytes == "/") return i >= 2 && chars[i - 2].bytes != " ";
    return a.wide || b.wide;
}

std::string WrapLine(std::string_view line, int columns) {
    const std::vector<Char> chars = CharsOf(line);
    std::string out;
    size_t start = 0;  // the first character of the line being made
    while (start < chars.size()) {
        int used = 0;
        size_t end = start, cut = start;  // cut: the last place the line may end
        bool cutAtSpace = false;
        for (; end < chars.size(); ++end) {
            if (end > start && chars[end].bytes == " " && chars[end - 1].bytes != " ") {
                cut = end;
                cutAtSpace = true;
            } else if (end > start && BreakBefore(chars, end)) {
                cut = end;
                cutAtSpace = false;
            }
            used += chars[end].columns;
            if (used > columns && cut > start) break;
        }
        if (end == chars.size()) cut = end, cutAtSpace = false;
        size_t last = cut;  // no spaces at a line's end
        while (last > start && chars[last - 1].bytes == " ") --last;
        for (size_t i = start; i < last; ++i) out += chars[i].bytes;
        start = cut;
        if (cutAtSpace)
            while (start < chars.size() && chars[start].bytes == " ") ++start;
        if (start < chars.size()) out += '\n';
    }
    return out;
}

}  // namespace

std::string WrapBoxText(std::string_view utf8, int columns) {
    std::string out;
    size_t from = 0;
    while (true) {
        const size_t nl = utf8.find('\n', from);
        out += WrapLine(utf8.substr(from, nl == std::string_view::npos ? nl : nl - from), columns);
        if (nl == std::string_view::npos) break;
        out += '\n';
        from = nl + 1;
    }
    return out;
}
