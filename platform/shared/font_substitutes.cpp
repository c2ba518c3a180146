/*
 * Maps face names to lists of families to try instead. The constructor parses the built-in table
 * first, and LoadFile feeds further texts through the same Parse, so a file's entry replaces a
 * built-in one with the same key. Keys pass through Normalise both when stored and when looked up,
 * which lets differently typed forms of a name meet; family names are only trimmed.
 */
#include "platform/shared/font_substitutes.h"

#include "platform/shared/utf8_file.h"

#include <fstream>
#include <sstream>

namespace {

// The entries the engine cannot do without: the default font slot's face,
// the two Japanese faces that nearly every game of this engine names, and a
// Japanese slot's face when it names none.
constexpr std::string_view kBuiltIn =
    "SimHei = WenQuanYi Zen Hei Mono, WenQuanYi Zen Hei\n"
    "(default ja) = IPAGothic, Noto Sans Mono CJK JP, Noto Sans CJK JP\n"
    "(default ja serif) = IPAMincho, Noto Serif CJK JP, IPAGothic\n"
    "SimHei (ja) = IPAGothic, Noto Sans Mono CJK JP, Noto Sans CJK JP\n"
    "MS Gothic = IPAGothic\n"
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF = IPAGothic\n"
    "MS Mincho = IPAMincho\n"
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE6\x98\x8E\xE6\x9C\x9D = IPAMincho\n";

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

FaceSubstitutes::FaceSubstitutes() {
    Parse(kBuiltIn);
}

std::string FaceSubstitutes::Normalise(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // U+3000 ideographic space: E3 80 80; U+FF01..U+FF5E: EF BC 81..EF BD 9E.
        if (c == 0xE3 && i + 2 < s.size() && uint8_t(s[i + 1]) == 0x80 &&
            uint8_t(s[i + 2]) == 0x80) {
            out += ' ';
            i += 3;
            continue;
        }
        if (c == 0xEF && i + 2 < s.size()) {
            unsigned b1 = uint8_t(s[i + 1]), b2 = uint8_t(s[i + 2]);
            unsigned cp = 0;
            if (b1 == 0xBC && b2 >= 0x81 && b2 <= 0xBF) cp = 0xFF00 + (b2 - 0x80);
            if (b1 == 0xBD && b2 >= 0x80 && b2 <= 0x9E) cp = 0xFF40 + (b2 - 0x80);
            if (cp) {
                // Full-width forms lie in ASCII order from U+FF01, which stands for 0x21. The
                // bytes EF BC A1 give cp 0xFF21, then 0x41, which is 'A' and is stored as 'a'.
                c = static_cast<unsigned char>(cp - 0xFF00 + 0x20);
                out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
                i += 3;
                continue;
            }
        }
        // Bytes of other multi-byte characters fall outside A to Z and are copied unchanged, one
        // at a time.
        out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c);
        ++i;
    }
    // Trimming comes last so that outer ideographic spaces, by now plain ones, go as well.
    return std::string(Trim(out));
}

int FaceSubstitutes::Parse(std::string_view text) {
    int count = 0;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        line = Trim(line);
        if (line.empty() || line.front() == '#') continue;
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string key = Normalise(line.substr(0, eq));
        if (key.empty()) continue;
        std::vector<std::string> families;
        std::string_view rest = line.substr(eq + 1);
        while (!rest.empty()) {
            size_t comma = rest.find(',');
            std::string_view f = Trim(rest.substr(0, comma));
            if (!f.empty()) families.emplace_back(f);
            if (comma == std::string_view::npos) break;
            rest = rest.substr(comma + 1);
        }
        // A line with no family after the '=' is skipped, so it cannot blank out an earlier entry.
        if (families.empty()) continue;
        table_[key] = std::move(families);
        ++count;
    }
    return count;
}

bool FaceSubstitutes::LoadFile(const std::string& path) {
    std::ifstream in(FilePathUtf8(path), std::ios::binary);
    if (!in) return false;
    std::ostringstream buf;
    buf << in.rdbuf();
    // The count is ignored: true means the file was opened, even if it held no entries.
    Parse(buf.str());
    return true;
}

const std::vector<std::string>& FaceSubstitutes::Lookup(std::string_view faceUtf8) const {
    // A shared empty list lets a miss return a reference too. A reference to a found list shows
    // new contents once Parse replaces that entry.
    static const std::vector<std::string> kNone;
    auto it = table_.find(Normalise(faceUtf8));
    return it == table_.end() ? kNone : it->second;
}
