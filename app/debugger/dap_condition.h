#pragma once
// What a breakpoint asks before it stops: a condition (`g3 == 5`,
// `t1 > 2 && s2 == "yes"`), a hit condition (`> 3`, `% 2`) and a log
// message (`g3 is {g3}`). Each is parsed once, when the client sets the
// breakpoint, so whatever cannot be carried out is refused then with its
// reason; evaluating a parsed one never fails.
//
// Conditions: the variables g0-g31, t0-t31 (the stopped task's) and s0-s15,
// decimal or 0x integers, "strings" (UTF-8, \" and \\ escaped), the
// comparisons == != < <= > >=, && || !, unary - and parentheses. Numbers
// compare with numbers and strings with strings (a string compares by its
// bytes); a value alone is true when it is not 0 or not empty.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// What a variable holds as a condition sees it: a number or a UTF-8 text.
using ConditionValue = std::variant<int64_t, std::string>;
// Reads variable `kind` ('g', 't' or 's') number `index` (already in range).
using VariableLookup = std::function<ConditionValue(char kind, int index)>;

class Condition {
public:
    // No more text is taken than a person writes into a breakpoint's box.
    static constexpr size_t kLongestText = 4096;
    static constexpr int kDeepestNesting = 64;

    // None, with `error` saying where and what, when `text` is no condition.
    static std::optional<Condition> Parse(std::string_view text, std::string& error);
    // The value of the whole expression (a comparison gives 0 or 1).
    ConditionValue Value(const VariableLookup& lookup) const;
    bool Holds(const VariableLookup& lookup) const;

private:
    enum class Op : uint8_t {
        Number,
        Text,
        Variable,
        Not,
        Negate,
        And,
        Or,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual
    };
    struct Node {
        Op op = Op::Number;
        bool isText = false;  // its value is a string
        int64_t number = 0;   // Number; Variable: the index
        char kind = 0;        // Variable: 'g', 't' or 's'
        std::string text;     // Text
        int left = -1, right = -1;
    };
    friend class ConditionParser;
    ConditionValue Eval(int node, const VariableLookup& lookup) const;
    std::vector<Node> nodes_;
    int root_ = -1;
};

// `> 3`, `>= 3`, `< 3`, `<= 3`, `== 3` (or a bare `3`), `!= 3`, `% 2`
// (every second hit): when the Nth hit of a breakpoint (whose condition held) stops.
class HitCondition {
public:
    static std::optional<HitCondition> Parse(std::string_view text, std::string& error);
    bool Stops(uint64_t hit) const;

private:
    enum class Op : uint8_t { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Every };
    Op op_ = Op::Equal;
    uint64_t count_ = 0;
};

// A logpoint's text: `{expression}` is replaced by its value, `{{` and `}}`
// are braces.
class LogMessage {
public:
    static std::optional<LogMessage> Parse(std::string_view text, std::string& error);
    std::string Format(const VariableLookup& lookup) const;

private:
    struct Piece {
        std::string text;                // the literal text before the expression
        std::optional<Condition> value;  // the expression, or none for the tail
    };
    std::vector<Piece> pieces_;
};
