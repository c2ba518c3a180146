/*
 * Reads JSON text into Json values and writes them back out. ParseJson runs a recursive-descent
 * JsonParser, in which Value picks a reader by the first character and Array and Object call Value
 * again one level deeper; at_ is the shared read position, and a false result travels straight up
 * with the first error. For output, Dump walks the tree through DumpTo into a single string.
 * Look-ups do not fail: a missing or wrongly typed member gives the caller's fallback or a shared
 * null.
 */
#include "app/debugger/dap_json.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/replay/json_escape.h"
#include "platform/shared/codepage.h"

namespace {
// operator[] hands out a reference to this one object for a missing name. It has no members
// itself, so a chain like m["a"]["b"] ends in null again.
const Json kNull;
// Deeper nesting than any debug message has; it keeps the parser's recursion bounded.
constexpr int kDeepest = 64;
}  // namespace

const Json& Json::operator[](std::string_view key) const {
    for (const auto& [name, value] : members_)
        if (name == key) return value;
    return kNull;
}

std::string Json::Str(std::string_view key, std::string otherwise) const {
    const Json& v = (*this)[key];
    return v.IsString() ? v.string_ : otherwise;
}

// 9.0e15 lies just under 2^53 (about 9.007e15), so each whole number within the limit is exact as
// a double and fits int64_t. A fraction is cut toward zero: 2.7 gives 2 and -2.7 gives -2.
int64_t Json::Int(std::string_view key, int64_t otherwise) const {
    const Json& v = (*this)[key];
    if (!v.IsNumber() || !std::isfinite(v.number_) || std::fabs(v.number_) > 9.0e15)
        return otherwise;
    return int64_t(v.number_);
}

bool Json::Flag(std::string_view key, bool otherwise) const {
    const Json& v = (*this)[key];
    return v.kind_ == Kind::Bool ? v.bool_ : otherwise;
}

// Whatever kind the value had, it becomes an object. A name already present is overwritten in its
// old place, so the order of members stays and no second entry appears.
Json& Json::Set(std::string_view key, Json value) {
    kind_ = Kind::Object;
    for (auto& [name, v] : members_)
        if (name == key) {
            v = std::move(value);
            return *this;
        }
    members_.emplace_back(std::string(key), std::move(value));
    return *this;
}

Json& Json::Push(Json value) {
    kind_ = Kind::Array;
    items_.push_back(std::move(value));
    return *this;
}

std::string Json::Dump() const {
    std::string out;
    DumpTo(out);
    return out;
}

namespace {

// The debugger's strings are written as the event log writes its texts: a
// client always gets valid UTF-8, whatever bytes a script left in a string.
void DumpString(const std::string& s, std::string& out) {
    out += '"';
    out += JsonEscape(s);
    out += '"';
}

}  // namespace

void Json::DumpTo(std::string& out) const {
    switch (kind_) {
        case Kind::Null:
            out += "null";
            break;
        case Kind::Bool:
            out += bool_ ? "true" : "false";
            break;
        case Kind::Number: {
            char buf[32];
            // Whole numbers print without a point or exponent, so 3.0 comes out as 3; 17
            // significant digits are enough to read any other double back unchanged. JSON has no
            // NaN or infinity, hence the null.
            if (std::isfinite(number_) && number_ == std::floor(number_) &&
                std::fabs(number_) < 9.0e15)
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(number_));
            else if (std::isfinite(number_))
                std::snprintf(buf, sizeof buf, "%.17g", number_);
            else
                std::snprintf(buf, sizeof buf, "null");
            out += buf;
            break;
        }
        case Kind::String:
            DumpString(string_, out);
            break;
        case Kind::Array:
            out += '[';
            for (size_t i = 0; i < items_.size(); ++i) {
                if (i) out += ',';
                items_[i].DumpTo(out);
            }
            out += ']';
            break;
        case Kind::Object:
            out += '{';
            for (size_t i = 0; i < members_.size(); ++i) {
                if (i) out += ',';
                DumpString(members_[i].first, out);
                out += ':';
                members_[i].second.DumpTo(out);
            }
            out += '}';
            break;
    }
}

class JsonParser {
public:
    explicit JsonParser(std::string_view text) : text_(text) {}

    std::optional<Json> Parse(std::string& error) {
        Json v;
        if (!Value(v, 0)) {
            error = error_ + " at byte " + std::to_string(at_);
            return std::nullopt;
        }
        Blanks();
        // Blanks may follow the value but nothing else may: `1 2` is refused at byte 2.
        if (at_ != text_.size()) {
            error = "text after the JSON value at byte " + std::to_string(at_);
            return std::nullopt;
        }
        return v;
    }

private:
    bool Fail(const char* what) {
        if (error_.empty()) error_ = what;
        return false;
    }
    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    bool Literal(std::string_view word) {
        // Only the word's own length is compared, so `truex` passes here and the x is refused by
        // whoever reads next.
        if (text_.substr(at_, word.size()) != word) return Fail("not a JSON value");
        at_ += word.size();
        return true;
    }

    bool Value(Json& v, int depth) {
        // The outermost value has depth 0, so depth 64 is still read and 65 is refused. Without
        // this test a long run of `[` could exhaust the stack.
        if (depth > kDeepest) return Fail("nested too deeply");
        Blanks();
        if (at_ >= text_.size()) return Fail("unexpected end");
        char c = text_[at_];
        if (c == '{') return Object(v, depth);
        if (c == '[') return Array(v, depth);
        if (c == '"') {
            v.kind_ = Json::Kind::String;
            return String(v.string_);
        }
        if (c == 't') return Literal("true") && (v = Json(true), true);
        if (c == 'f') return Literal("false") && (v = Json(false), true);
        if (c == 'n') return Literal("null") && (v = Json(), true);
        return Number(v);
    }

    // The form is checked by hand first because from_chars also takes spellings JSON lacks, such
    // as `inf`, `.5` or `5.`. An exponent without digits, as in `1e`, is refused too, and 1e999
    // has the right form but is out of range for a double.
    bool Number(Json& v) {
        size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        auto digits = [&] {
            size_t from = at_;
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
            return at_ > from;
        };
        if (!digits()) return Fail("not a JSON value");
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digits()) return Fail("a number needs digits after its point");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digits()) return Fail("a number needs digits in its exponent");
        }
        double d = 0;
#ifdef __EMSCRIPTEN__
        // The web build's C++ library has no floating-point from_chars; the text is
        // a checked JSON number, which strtod reads alike in the C locale.
        std::string number(text_.data() + start, at_ - start);
        errno = 0;
        d = std::strtod(number.c_str(), nullptr);
        bool bad = errno == ERANGE;
#else
        auto [p, ec] = std::from_chars(text_.data() + start, text_.data() + at_, d);
        bool bad = ec != std::errc();
#endif
        if (bad || !std::isfinite(d)) return Fail("a number out of range");
        v = Json(d);
        return true;
    }

    // Starts on the opening quote and appends to out, which the callers pass in empty. The closing
    // quote is the only successful way out; bytes from 0x80 up are copied as they are, without a
    // UTF-8 check.
    bool String(std::string& out) {
        ++at_;  // the opening quote
        EscapeReader escapes(kJsonEscapes);
        for (;;) {
            if (at_ >= text_.size()) return Fail("a string without its closing quote");
            unsigned char c = uint8_t(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return Fail("a control character inside a string");
            if (c != '\\') {
                out += char(c);
                continue;
            }
            switch (escapes.Read(text_, at_, out)) {
                case EscapeStatus::Ok:
                    break;
                case EscapeStatus::EndsAfterBackslash:
                    return Fail("a string without its closing quote");
                case EscapeStatus::BadHex:
                    return Fail("a \\u escape needs four hex digits");
                case EscapeStatus::Unknown:
                    return Fail("an unknown escape in a string");
            }
        }
    }

    bool Array(Json& v, int depth) {
        ++at_;
        v = Json::Array();
        Blanks();
        // The empty array needs its own test because each pass of the loop begins with a value;
        // for the same reason `[1,]` is refused.
        if (at_ < text_.size() && text_[at_] == ']') return ++at_, true;
        for (;;) {
            Json item;
            if (!Value(item, depth + 1)) return false;
            v.items_.push_back(std::move(item));
            Blanks();
            if (at_ >= text_.size()) return Fail("an array without its closing bracket");
            char c = text_[at_++];
            if (c == ']') return true;
            if (c != ',') return Fail("expected ',' or ']' in an array");
        }
    }

    bool Object(Json& v, int depth) {
        ++at_;
        v = Json::Object();
        Blanks();
        if (at_ < text_.size() && text_[at_] == '}') return ++at_, true;
        for (;;) {
            Blanks();
            // This runs after each comma as well, so `{"a":1,}` ends in an error, as does a name
            // without quotes.
            if (at_ >= text_.size() || text_[at_] != '"') return Fail("expected a member name");
            std::string name;
            if (!String(name)) return false;
            Blanks();
            if (at_ >= text_.size() || text_[at_++] != ':')
                return Fail("expected ':' after a member name");
            Json item;
            if (!Value(item, depth + 1)) return false;
            // Unlike Set, this does not look for an earlier entry: `{"a":1,"a":2}` keeps both,
            // operator[] finds the 1, and Dump writes both.
            v.members_.emplace_back(std::move(name),
                                    std::move(item));  // the first of a name counts
            Blanks();
            if (at_ >= text_.size()) return Fail("an object without its closing brace");
            char c = text_[at_++];
            if (c == '}') return true;
            if (c != ',') return Fail("expected ',' or '}' in an object");
        }
    }

    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
};

// The text is only viewed during the call; the result holds its own copies of the strings.
std::optional<Json> ParseJson(std::string_view text, std::string& error) {
    return JsonParser(text).Parse(error);
}
