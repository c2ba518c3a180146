/*
 * Turns the text of a scripted player into an InputScript, or into one error message that names
 * the file and line. LoadInputScript reads the whole file and hands it to ParseInputScript, which
 * cuts it into lines for ParseLine; that in turn takes words one at a time from Words. Parsing
 * stops at the first bad line, and the caller's script is replaced only once every line has been
 * accepted. Events keep their file order: their times are neither sorted nor compared with each
 * other.
 */
#include "platform/replay/input_script.h"

#include <fstream>
#include <optional>
#include <sstream>

#include "platform/gamepad.h"
#include "platform/shared/utf8_file.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Splits one line into words; a word starting with '#' ends the line.
class Words {
public:
    // Keeps a view, not a copy, and hands out views into it, so the bytes of `line` must outlive
    // every word taken.
    explicit Words(std::string_view line) : rest_(line) {}
    std::optional<std::string_view> Next() {
        SkipBlanks();
        // '#' counts only where a word starts, so "a#b" is one word. The '#' is not consumed, so
        // every later call gives none as well.
        if (rest_.empty() || rest_[0] == '#') return std::nullopt;
        size_t end = 0;
        while (end < rest_.size() && !IsBlank(rest_[end])) ++end;
        std::string_view w = rest_.substr(0, end);
        rest_.remove_prefix(end);
        return w;
    }
    // The rest of the line after the separating blanks, untouched.
    std::string_view Verbatim() {
        SkipBlanks();
        return rest_;
    }
    // The rest of the line without a trailing comment and trailing blanks.
    std::string_view Trimmed() {
        std::string_view v = Verbatim();
        // "save 1.dat # full" is cut to "save 1.dat", while "a#1" stays whole because no blank
        // precedes its '#'.
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == '#' && (i == 0 || IsBlank(v[i - 1]))) {
                v = v.substr(0, i);
                break;
            }
        while (!v.empty() && IsBlank(v.back())) v.remove_suffix(1);
        return v;
    }

private:
    void SkipBlanks() {
        while (!rest_.empty() && IsBlank(rest_[0])) rest_.remove_prefix(1);
    }
    std::string_view rest_;
};

// Decimal or 0x-hexadecimal, without sign; none on anything else or overflow.
std::optional<uint64_t> ParseUnsigned(std::string_view w) {
    int base = 10;
    // The prefix needs at least one character after it: a bare "0x" stays decimal and is then
    // refused at the 'x'.
    if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
        base = 16;
        w.remove_prefix(2);
    }
    if (w.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char c : w) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return std::nullopt;
        // Tests before multiplying, so `v` never wraps. At v = 1844674407370955161 in decimal a
        // last digit of 5 gives exactly UINT64_MAX and passes; a 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (v > (UINT64_MAX - uint64_t(d)) / uint64_t(base)) return std::nullopt;
        v = v * uint64_t(base) + uint64_t(d);
    }
    return v;
}

// A signed 16-bit value: the sign is taken off first and ParseUnsigned reads the rest, so "-0x10"
// is -16, while "-" alone and "--5" give none. The limit depends on the sign because -32768 has no
// positive counterpart in the range.
std::optional<int> ParseCoordinate(std::string_view w) {
    bool negative = !w.empty() && w[0] == '-';
    if (negative) w.remove_prefix(1);
    auto v = ParseUnsigned(w);
    if (!v || *v > (negative ? 32768u : 32767u)) return std::nullopt;
    return negative ? -int(*v) : int(*v);
}

bool IsValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        // The lead byte decides the length. Continuation bytes (0x80-0xBF), the overlong leads
        // 0xC0 and 0xC1, and anything above 0xF4 get 0 and are refused.
        size_t n = b < 0x80                   ? 1
                   : (b >= 0xC2 && b <= 0xDF) ? 2
                   : (b >= 0xE0 && b <= 0xEF) ? 3
                   : (b >= 0xF0 && b <= 0xF4) ? 4
                                              : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        unsigned char b1 = n > 1 ? static_cast<unsigned char>(s[i + 1]) : 0;
        // Some leads narrow the second byte further: 0xE0 and 0xF0 would otherwise admit overlong
        // forms, 0xED the surrogates, and 0xF4 values above U+10FFFF.
        if ((b == 0xE0 && b1 < 0xA0) || (b == 0xED && b1 > 0x9F) || (b == 0xF0 && b1 < 0x90) ||
            (b == 0xF4 && b1 > 0x8F))
            return false;
        i += n;
    }
    return true;
}

std::string Quoted(std::string_view w) {
    return "\"" + std::string(w) + "\"";
}

// Parses one line; an empty result means success (the line may add nothing).
std::string ParseLine(std::string_view line, int number, InputScript& out) {
    Words words(line);
    auto first = words.Next();
    if (!first) return {};
    // Takes a word from the line itself, so it may run only after the last expected word has been
    // read. A trailing comment is no extra word.
    auto noMore = [&](std::string_view what) -> std::string {
        if (auto extra = words.Next())
            return "unexpected " + Quoted(*extra) + " after " + std::string(what);
        return {};
    };

    if (*first == "box") {
        auto w = words.Next();
        if (!w) return "box needs a button id (1-7)";
        auto id = ParseUnsigned(*w);
        if (!id || *id < 1 || *id > 7) return "bad button id " + Quoted(*w) + " (expected 1-7)";
        // An answer carries no time and goes to its own list, matched to boxes by order alone. It
        // is stored before the tail is checked, which does no harm because ParseInputScript drops
        // the whole script on an error.
        out.boxAnswers.push_back(int(*id));
        return noMore("the box answer");
    }

    auto ms = ParseUnsigned(*first);
    if (!ms) return "expected a time in ms or \"box\", got " + Quoted(*first);
    auto kind = words.Next();
    if (!kind) return "missing event after the time";

    InputEvent ev;
    ev.ms = *ms;
    ev.line = number;
    if (*kind == "key") {
        ev.kind = InputKind::Key;
        auto w = words.Next();
        if (!w) return "key needs a virtual-key code";
        auto vk = ParseUnsigned(*w);
        if (!vk || *vk < 1 || *vk > 255)
            return "bad virtual-key code " + Quoted(*w) + " (expected 1-255)";
        ev.vk = int(*vk);
        if (auto mod = words.Next()) {
            if (*mod != "alt")
                return "unexpected " + Quoted(*mod) + " after the key code (expected alt)";
            ev.alt = true;
        }
        if (auto e = noMore("alt"); !e.empty()) return e;
    } else if (*kind == "ctrl") {
        auto w = words.Next();
        if (!w || (*w != "down" && *w != "up")) return "expected \"ctrl down\" or \"ctrl up\"";
        ev.kind = *w == "down" ? InputKind::CtrlDown : InputKind::CtrlUp;
        if (auto e = noMore("ctrl " + std::string(*w)); !e.empty()) return e;
    } else if (*kind == "wheel") {
        ev.kind = InputKind::Wheel;
        auto w = words.Next();
        if (!w) return "wheel needs a number of notches";
        auto n = ParseCoordinate(*w);
        // The coordinate parser supplies the sign; "-0" comes out as 0 and is refused too.
        if (!n || *n == 0 || *n < -100 || *n > 100)
            return "bad wheel turn " + Quoted(*w) + " (expected -100..100, not 0)";
        ev.notches = *n;
        if (auto e = noMore("the wheel turn"); !e.empty()) return e;
    } else if (*kind == "pad") {
        auto w = words.Next();
        if (!w) return "pad needs a button and down or up, or removed or added";
        if (*w == "removed" || *w == "added") {
            ev.kind = *w == "removed" ? InputKind::PadRemoved : InputKind::PadAdded;
            if (auto e = noMore("pad " + std::string(*w)); !e.empty()) return e;
        } else {
            // Looked up only after "removed" and "added" are ruled out, since those two take no
            // down or up.
            auto button = PadButtonNamed(*w);
            if (!button) {
                std::string names;
                // Lists the names from the table, so the message follows it when a button is
                // added.
                for (std::string_view n : kPadButtonNames)
                    names += (names.empty() ? "" : ", ") + std::string(n);
                return "unknown pad button " + Quoted(*w) + " (expected " + names +
                       ", removed or added)";
            }
            ev.padButton = int(*button);
            auto state = words.Next();
            if (!state || (*state != "down" && *state != "up"))
                return "expected \"pad " + std::string(*w) + " down\" or \"pad " + std::string(*w) +
                       " up\"";
            ev.kind = *state == "down" ? InputKind::PadDown : InputKind::PadUp;
            if (auto e = noMore("pad " + std::string(*w) + " " + std::string(*state)); !e.empty())
                return e;
        }
    } else if (*kind == "move") {
        ev.kind = InputKind::Move;
        // Both words are fetched before either is checked, so "move 5" reports the missing pair
        // instead of a fault in x.
        auto wx = words.Next();
        auto wy = words.Next();
        if (!wx || !wy) return "move needs x and y";
        auto x = ParseCoordinate(*wx);
        if (!x) return "bad x " + Quoted(*wx) + " (expected -32768..32767)";
        auto y = ParseCoordinate(*wy);
        if (!y) return "bad y " + Quoted(*wy) + " (expected -32768..32767)";
        ev.x = *x;
        ev.y = *y;
        if (auto e = noMore("the position"); !e.empty()) return e;
    } else if (*kind == "lbutton" || *kind == "rbutton" || *kind == "close") {
        ev.kind = *kind == "lbutton"   ? InputKind::LButton
                  : *kind == "rbutton" ? InputKind::RButton
                                       : InputKind::Close;
        if (auto e = noMore(*kind); !e.empty()) return e;
    } else if (*kind == "text") {
        ev.kind = InputKind::Text;
        // Takes the rest of the line as it stands, so "500 text a #b" types "a #b" and trailing
        // blanks are typed too. No check for extra words can follow.
        std::string_view t = words.Verbatim();
        if (t.empty()) return "text needs the text to type";
        if (!IsValidUtf8(t)) return "text is not valid UTF-8";
        ev.text = std::string(t);
    } else if (*kind == "fail") {
        auto w = words.Next();
        if (!w || (*w != "write" && *w != "read"))
            return "expected \"fail write NAME\" or \"fail read NAME\"";
        ev.kind = *w == "write" ? InputKind::FailWrite : InputKind::FailRead;
        // A name may hold spaces, so it is not read with Next; a comment after it is still cut
        // off.
        std::string_view name = words.Trimmed();
        if (name.empty()) return "fail " + std::string(*w) + " needs a file name";
        ev.text = std::string(name);
    } else {
        return "unknown event " + Quoted(*kind) +
               " (expected key, move, lbutton, rbutton, text, close, ctrl, wheel, pad, fail write "
               "or fail read)";
    }
    // Reached only by a fully accepted line; each failure above returns before anything is added
    // to the events.
    out.events.push_back(std::move(ev));
    return {};
}

}  // namespace

bool ParseInputScript(std::string_view text, std::string_view fileName, InputScript& out,
                      std::string& error) {
    InputScript parsed;
    int number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        ++number;
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Without a final newline this ends one past the text, which stops the loop; a final
        // newline adds no extra empty line.
        pos = end + 1;
        // Drops one CR so that CRLF files parse alike; otherwise it would stick to the last word
        // or end up in a typed text.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string what = line.find('\0') != std::string_view::npos
                               ? "NUL byte in the line"
                               : ParseLine(line, number, parsed);
        if (!what.empty()) {
            error = std::string(fileName) + ":" + std::to_string(number) + ": " + what;
            return false;
        }
    }
    // Whatever `out` held before is replaced, not appended to.
    out = std::move(parsed);
    return true;
}

bool LoadInputScript(const std::string& path, InputScript& out, std::string& error) {
    std::ifstream in(FilePathUtf8(path), std::ios::binary);
    if (!in) {
        error = path + ": cannot read the input file";
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file sets the fail state on `all`, not the bad state on `in`, so it passes here and
    // yields a script with no events.
    if (in.bad()) {
        error = path + ": cannot read the input file";
        return false;
    }
    return ParseInputScript(all.str(), path, out, error);
}
