/*
 * Turns the texts of a breakpoint into small parsed objects and evaluates them later against live
 * variables. ConditionParser walks the text once and writes its nodes straight into a Condition,
 * where children are named by their index in nodes_ and -1 stands for a failed parse; Eval then
 * walks the same nodes and reads variables through the caller's lookup. LogMessage splits its text
 * into literals and embedded Conditions, while HitCondition needs only an operator and a count.
 * Types, ranges and nesting are checked during parsing, so evaluation has no error path.
 */
#include "app/debugger/dap_condition.h"

#include <charconv>
#include <tuple>

#include "vm/operands.h"
#include "vm/task.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// How many of each variable a condition may name (t: a task's own).
int VariableLimit(char kind) {
    // The counts come from the machine's own definitions, but the error messages in Primary and
    // Variable spell the ranges out by hand, so a changed count needs them changed too.
    switch (kind) {
        case 'g':
            return kGlobalCount;
        case 't':
            return int(std::tuple_size_v<decltype(TaskRecord::vars)>);
        case 's':
            return kStringCount;
    }
    return 0;
}

bool Truthy(const ConditionValue& v) {
    if (const int64_t* n = std::get_if<int64_t>(&v)) return *n != 0;
    return !std::get<std::string>(v).empty();
}

}  // namespace

// Recursive descent over the text, one level per precedence; the nesting
// count bounds the recursion whatever the input.
class ConditionParser {
public:
    ConditionParser(std::string_view text, Condition& out) : text_(text), out_(out) {}

    bool Parse(std::string& error) {
        if (text_.size() > Condition::kLongestText) {
            error = "the condition is longer than " + std::to_string(Condition::kLongestText) +
                    " bytes";
            return false;
        }
        int root = Or();
        Skip();
        // Or stops quietly at the first thing it cannot use, so leftover text is caught here: `g0
        // g1` parses g0 and then fails at g1.
        if (root >= 0 && at_ != text_.size()) Fail("unexpected " + Near());
        if (!error_.empty()) {
            error = error_;
            return false;
        }
        out_.root_ = root;
        return true;
    }

private:
    using Op = Condition::Op;

    void Skip() {
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    }
    // Blanks are skipped even when the token does not match. at_ never passes the end of the text,
    // so substr cannot throw; near the end it gives a shorter piece that does not match.
    bool Take(std::string_view token) {
        Skip();
        if (text_.substr(at_, token.size()) != token) return false;
        at_ += token.size();
        return true;
    }
    std::string Near() const {
        if (at_ >= text_.size()) return "end of the condition";
        return "'" + std::string(text_.substr(at_, 12)) + "' at column " + std::to_string(at_ + 1);
    }
    // The first message wins, so the innermost cause survives while the -1 travels up through the
    // callers.
    int Fail(std::string what) {
        if (error_.empty()) error_ = std::move(what);
        return -1;
    }
    // Gives an index and not a pointer, because a push can move the vector. Children are added
    // before their parent, so a child's index is below its parent's.
    int Add(Condition::Node n) {
        out_.nodes_.push_back(std::move(n));
        return int(out_.nodes_.size() - 1);
    }
    int Binary(Op op, int left, int right) {
        if (left < 0 || right < 0) return -1;
        Condition::Node n;
        n.op = op;
        n.left = left;
        n.right = right;
        return Add(std::move(n));
    }
    bool TextNode(int n) const { return out_.nodes_[size_t(n)].isText; }

    // Loops instead of recursing, which groups from the left: `g0 || g1 || g2` becomes (g0 || g1)
    // || g2. A failed operand makes Binary give -1, and that ends the loop.
    int Or() {
        int left = And();
        while (left >= 0 && Take("||")) left = Binary(Op::Or, left, And());
        return left;
    }
    int And() {
        int left = Comparison();
        while (left >= 0 && Take("&&")) left = Binary(Op::And, left, Comparison());
        return left;
    }
    // Takes at most one comparison, so `1 < 2 < 3` is refused at the second `<`. Each side is a
    // Unary, so `!g0 == 1` means (!g0) == 1.
    int Comparison() {
        int left = Unary();
        if (left < 0) return -1;
        struct Rule {
            std::string_view token;
            Op op;
        };
        // Two-character tokens first, so `<=` is not read as `<`.
        static constexpr Rule kRules[] = {{"==", Op::Equal},     {"!=", Op::NotEqual},
                                          {"<=", Op::LessEqual}, {">=", Op::GreaterEqual},
                                          {"<", Op::Less},       {">", Op::Greater}};
        for (const Rule& r : kRules) {
            if (!Take(r.token)) continue;
            size_t where = at_;
            int right = Unary();
            if (right < 0) return -1;
            // Only string literals, s variables and parentheses around them count as text. The
            // result of a comparison, && or ! is a number, so `(s0 == s1) == 1` is allowed while
            // `s0 == 1` is not.
            if (TextNode(left) != TextNode(right)) {
                at_ = where;
                return Fail("a number compares only with a number and a string with a string (" +
                            std::string(r.token) + " near column " + std::to_string(where) + ")");
            }
            return Binary(r.op, left, right);
        }
        return left;
    }
    int Unary() {
        // Each nested `!`, `-` or parenthesis comes through here again, so one counter covers them
        // all: `((g0))` reaches a depth of 3. This exit leaves the count raised, but the failure
        // ends the whole parse.
        if (++depth_ > Condition::kDeepestNesting)
            return Fail("nested more than " + std::to_string(Condition::kDeepestNesting) + " deep");
        int n;
        Skip();
        // Keeps `!=` from being read as a `!` with a stray `=` behind it; Primary then reports it
        // as unexpected.
        if (text_.substr(at_, 2) != "!=" && Take("!")) {
            n = Unary();
            if (n >= 0) {
                Condition::Node node;
                node.op = Op::Not;
                node.left = n;
                n = Add(std::move(node));
            }
        } else if (Take("-")) {
            size_t where = at_;
            n = Unary();
            if (n >= 0 && TextNode(n)) {
                at_ = where;
                n = Fail("a string cannot be negated");
            } else if (n >= 0) {
                Condition::Node node;
                node.op = Op::Negate;
                node.left = n;
                n = Add(std::move(node));
            }
        } else {
            n = Primary();
        }
        --depth_;
        return n;
    }
    int Primary() {
        Skip();
        if (at_ >= text_.size()) return Fail("a value is missing at the end of the condition");
        char c = text_[at_];
        if (Take("(")) {
            int inner = Or();
            if (inner < 0) return -1;
            if (!Take(")")) return Fail("')' expected at " + Near());
            return inner;
        }
        if (c == '"') return String();
        if (IsDigit(c)) return Number();
        if (c == 'g' || c == 't' || c == 's') return Variable();
        return Fail("unexpected " + Near() +
                    " (a condition reads g0-g31, t0-t31, s0-s15, numbers and \"strings\")");
    }
    int Number() {
        size_t start = at_;
        int base = 10;
        if (text_.substr(at_, 2) == "0x" || text_.substr(at_, 2) == "0X") {
            at_ += 2;
            base = 16;
        }
        size_t digits = at_;
        while (at_ < text_.size() && (base == 16 ? IsHexDigit(text_[at_]) : IsDigit(text_[at_])))
            ++at_;
        uint64_t v = 0;
        auto [p, ec] = std::from_chars(text_.data() + digits, text_.data() + at_, v, base);
        // Unary has already taken any minus sign, so a literal runs from 0 to 0xFFFFFFFF. A bare
        // `0x` fails for want of digits, and the last test refuses a name character right behind
        // the number, so `12ab` is one error and not 12 followed by something else.
        if (at_ == digits || ec != std::errc() || p != text_.data() + at_ || v > 0xFFFFFFFFull ||
            (at_ < text_.size() && IsNameChar(text_[at_]))) {
            at_ = start;
            return Fail("not a number: " + Near());
        }
        Condition::Node n;
        n.op = Op::Number;
        n.number = int64_t(v);
        return Add(std::move(n));
    }
    int String() {
        size_t start = at_++;
        std::string s;
        while (at_ < text_.size() && text_[at_] != '"') {
            // A backslash is an escape only before a quote or another backslash; elsewhere it
            // stays in the text, so `\n` gives a backslash and an n.
            if (text_[at_] == '\\' && at_ + 1 < text_.size() &&
                (text_[at_ + 1] == '"' || text_[at_ + 1] == '\\'))
                ++at_;
            s += text_[at_++];
        }
        if (at_ >= text_.size()) {
            at_ = start;
            return Fail("the string at column " + std::to_string(start + 1) + " has no end");
        }
        ++at_;
        Condition::Node n;
        n.op = Op::Text;
        n.isText = true;
        n.text = std::move(s);
        return Add(std::move(n));
    }
    int Variable() {
        size_t start = at_;
        char kind = text_[at_++];
        size_t digits = at_;
        while (at_ < text_.size() && IsNameChar(text_[at_])) ++at_;
        std::string_view name = text_.substr(digits, at_ - digits);
        int index = -1;
        auto [p, ec] = std::from_chars(name.data(), name.data() + name.size(), index);
        // The name covers every name character in a row, so `g3x` is refused as a whole and not
        // cut down to g3. Leading zeros are accepted: `g05` is g5.
        if (name.empty() || ec != std::errc() || p != name.data() + name.size() || index < 0 ||
            index >= VariableLimit(kind)) {
            std::string what(text_.substr(start, at_ - start));
            at_ = start;
            return Fail("no variable " + what + " (g0-g31, t0-t31, s0-s15)");
        }
        Condition::Node n;
        n.op = Op::Variable;
        n.kind = kind;
        n.number = index;
        n.isText = kind == 's';
        return Add(std::move(n));
    }

    std::string_view text_;
    Condition& out_;
    size_t at_ = 0;
    int depth_ = 0;
    std::string error_;
};

// The parser writes into c while it reads, so after a failure the half-built tree is dropped with
// c and never reaches the caller.
std::optional<Condition> Condition::Parse(std::string_view text, std::string& error) {
    Condition c;
    ConditionParser parser(text, c);
    if (!parser.Parse(error)) return std::nullopt;
    return c;
}

ConditionValue Condition::Eval(int node, const VariableLookup& lookup) const {
    const Node& n = nodes_[size_t(node)];
    auto number = [&](int child) {
        ConditionValue v = Eval(child, lookup);
        const int64_t* p = std::get_if<int64_t>(&v);
        return p ? *p : int64_t(0);
    };
    // With both sides of the same kind, the variant's own operators compare the values held: 7 is
    // less than 10 as numbers, but "7" is greater than "10" as strings.
    auto compare = [&](auto holds) -> ConditionValue {
        ConditionValue a = Eval(n.left, lookup), b = Eval(n.right, lookup);
        if (a.index() != b.index()) return int64_t(0);  // refused when parsed
        return int64_t(holds(a, b) ? 1 : 0);
    };
    switch (n.op) {
        case Op::Number:
            return n.number;
        case Op::Text:
            return n.text;
        case Op::Variable: {
            ConditionValue v = lookup(n.kind, int(n.number));
            // The lookup's kind of value is the variable's own; anything else reads as empty.
            if (n.isText != std::holds_alternative<std::string>(v))
                return n.isText ? ConditionValue(std::string()) : ConditionValue(int64_t(0));
            return v;
        }
        case Op::Not:
            return int64_t(Truthy(Eval(n.left, lookup)) ? 0 : 1);
        case Op::Negate:
            return -number(n.left);
        case Op::And:
            // Short-circuiting carries over from C++: the right side, with any lookup in it, is
            // skipped when the left side already decides. The same goes for Or.
            return int64_t(Truthy(Eval(n.left, lookup)) && Truthy(Eval(n.right, lookup)) ? 1 : 0);
        case Op::Or:
            return int64_t(Truthy(Eval(n.left, lookup)) || Truthy(Eval(n.right, lookup)) ? 1 : 0);
        case Op::Equal:
            return compare([](const auto& a, const auto& b) { return a == b; });
        case Op::NotEqual:
            return compare([](const auto& a, const auto& b) { return a != b; });
        case Op::Less:
            return compare([](const auto& a, const auto& b) { return a < b; });
        case Op::LessEqual:
            return compare([](const auto& a, const auto& b) { return a <= b; });
        case Op::Greater:
            return compare([](const auto& a, const auto& b) { return a > b; });
        case Op::GreaterEqual:
            return compare([](const auto& a, const auto& b) { return a >= b; });
    }
    return int64_t(0);
}

ConditionValue Condition::Value(const VariableLookup& lookup) const {
    // A default-constructed Condition has no root; its value is 0, so Holds gives false.
    return root_ < 0 ? ConditionValue(int64_t(0)) : Eval(root_, lookup);
}

bool Condition::Holds(const VariableLookup& lookup) const {
    return Truthy(Value(lookup));
}

std::optional<HitCondition> HitCondition::Parse(std::string_view text, std::string& error) {
    struct Rule {
        std::string_view token;
        Op op;
    };
    // Longer tokens stand before their own beginnings; otherwise `>= 3` would match `>` and leave
    // `= 3`, which is no count. When nothing matches, op_ stays Equal, so a bare `3` means the
    // third hit only.
    static constexpr Rule kRules[] = {
        {">=", Op::GreaterEqual}, {"<=", Op::LessEqual}, {"==", Op::Equal}, {"!=", Op::NotEqual},
        {">", Op::Greater},       {"<", Op::Less},       {"=", Op::Equal},  {"%", Op::Every}};
    std::string_view s = text;
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    HitCondition h;
    for (const Rule& r : kRules) {
        if (s.substr(0, r.token.size()) != r.token) continue;
        h.op_ = r.op;
        s.remove_prefix(r.token.size());
        break;
    }
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    // count_ is unsigned, so from_chars refuses a minus sign. The tests below also refuse text
    // after the digits, a count beyond 64 bits, and `% 0`, because Stops divides by the count.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), h.count_);
    if (s.empty() || ec != std::errc() || p != s.data() + s.size() ||
        (h.op_ == Op::Every && h.count_ == 0)) {
        error = "a hit condition is a count with >, >=, <, <=, ==, != or % before it (\"" +
                std::string(text.substr(0, 40)) + "\" is not)";
        return std::nullopt;
    }
    return h;
}

bool HitCondition::Stops(uint64_t hit) const {
    switch (op_) {
        case Op::Equal:
            return hit == count_;
        case Op::NotEqual:
            return hit != count_;
        case Op::Less:
            return hit < count_;
        case Op::LessEqual:
            return hit <= count_;
        case Op::Greater:
            return hit > count_;
        case Op::GreaterEqual:
            return hit >= count_;
        case Op::Every:
            // `% 2` stops at hits 2, 4, 6 and so on.
            return hit % count_ == 0;
    }
    return false;
}

std::optional<LogMessage> LogMessage::Parse(std::string_view text, std::string& error) {
    if (text.size() > Condition::kLongestText) {
        error =
            "the log message is longer than " + std::to_string(Condition::kLongestText) + " bytes";
        return std::nullopt;
    }
    LogMessage out;
    std::string literal;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Doubled braces are tested first, so `{{g3}}` prints {g3} and reads no variable. After an
        // expression the scan goes on behind its closing brace, so `{g3}}}` gives the value and
        // then one brace.
        if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == '}') {
            error = "a '}' without its '{' at column " + std::to_string(i + 1) + " (write }})";
            return std::nullopt;
        }
        if (c != '{') {
            literal += c;
            continue;
        }
        size_t end = text.find('}', i + 1);
        if (end == std::string_view::npos) {
            error = "the '{' at column " + std::to_string(i + 1) + " has no '}'";
            return std::nullopt;
        }
        std::string why;
        std::optional<Condition> value = Condition::Parse(text.substr(i + 1, end - i - 1), why);
        if (!value) {
            error = "{" + std::string(text.substr(i + 1, end - i - 1)) + "}: " + why;
            return std::nullopt;
        }
        out.pieces_.push_back({std::move(literal), std::move(value)});
        // A moved-from string has no promised content, so it is emptied before the next literal is
        // collected.
        literal.clear();
        i = end;
    }
    // The tail is added even when it is empty; it is the one piece without an expression.
    out.pieces_.push_back({std::move(literal), std::nullopt});
    return out;
}

std::string LogMessage::Format(const VariableLookup& lookup) const {
    std::string out;
    // With g3 at 5, `g3 is {g3}.` has two pieces, "g3 is " with its expression and "." without
    // one, and gives "g3 is 5.". A comparison prints as 1 or 0.
    for (const Piece& p : pieces_) {
        out += p.text;
        if (!p.value) continue;
        ConditionValue v = p.value->Value(lookup);
        if (const int64_t* n = std::get_if<int64_t>(&v))
            out += std::to_string(*n);
        else
            out += std::get<std::string>(v);
    }
    return out;
}
