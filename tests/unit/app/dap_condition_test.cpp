// Breakpoint conditions, hit conditions and log messages: tables of texts
// against fixed variables, and of texts that must be refused with a reason.
#include <gtest/gtest.h>

#include <string>

#include "app/debugger/dap_condition.h"

namespace {

// g3 = 5, g4 = -2, t1 = 3, s2 = "yes"; every other variable 0 or empty.
ConditionValue Lookup(char kind, int index) {
    // The ternary yields a const char pointer, so the explicit std::string makes the result a
    // text; the other branches give int64_t, and the evaluator tells texts from numbers by that
    // type.
    if (kind == 's') return std::string(index == 2 ? "yes" : "");
    if (kind == 'g' && index == 3) return int64_t(5);
    if (kind == 'g' && index == 4) return int64_t(-2);
    if (kind == 't' && index == 1) return int64_t(3);
    // Rows that name g0 or t0 rely on this zero: !g0 holds and a bare g0 does not.
    return int64_t(0);
}

// A bare value holds when it is a number other than 0 or a text that is not empty. A text that
// fails to parse ends the test at the ASSERT, since there is no condition to evaluate, while a
// wrong result lets the remaining rows run.
TEST(DapCondition, HoldsAsWritten) {
    struct Case {
        const char* text;
        bool holds;
    };
    // The element type is spelled out because a range-for cannot deduce one from nested braces.
    // For the precedence pair, g3 == 5 is true and both g0 tests are false: true || (false &&
    // false) holds, (true || false) && false does not. In -g4 == 2 the minus applies before the
    // comparison, giving 2 == 2.
    for (Case c : std::initializer_list<Case>{
             {"g3 == 5", true},
             {"g3 == 6", false},
             {"g3 != 5", false},
             {"t1 > 2 && s2 == \"yes\"", true},
             {"t1 > 3 && s2 == \"yes\"", false},
             {"t1 > 3 || s2 == \"yes\"", true},
             {"!(g3 == 5)", false},
             {"!g0", true},
             {"g3", true},
             {"g0", false},
             {"s2", true},
             {"s3", false},
             {"s3 == \"\"", true},
             {"g4 < 0", true},
             {"g4 == -2", true},
             {"-g4 == 2", true},
             {"g3 >= 5 && g3 <= 5", true},
             {"g3 < 5", false},
             {"g3 > 0x4", true},
             {"(g3 == 1 || g3 == 5) && !(t1 == 0)", true},
             {"g3 == 5 || g0 == 1 && g0 == 2", true},  // && binds tighter than ||
             {"(g3 == 5 || g0 == 1) && g0 == 2", false},
             {"s2 > \"abc\"", true},
             {"s2 == \"ye\\\"s\"", false},
             {"  g3==5  ", true},
             {"((((g3))))", true},
         }) {
        std::string error;
        std::optional<Condition> cond = Condition::Parse(c.text, error);
        ASSERT_TRUE(cond) << c.text << ": " << error;
        EXPECT_EQ(cond->Holds(Lookup), c.holds) << c.text;
    }
}

TEST(DapCondition, RefusesWithAReason) {
    struct Case {
        // An owning string, because the nesting and length rows are built at run time and a
        // pointer into those temporaries would dangle.
        std::string text;
        const char* reasonHas;
    };
    // 99999999999 would fit in 64 bits and is still refused. The 5000 blanks must be refused for
    // their length, not as a missing value like the empty text. The 200 parentheses exceed the
    // nesting limit, while the four pairs of the previous test stay within it.
    for (const Case& c : std::initializer_list<Case>{
             {"", "missing"},
             {"g3 ==", "missing"},
             {"g32 == 1", "no variable g32"},
             {"t32", "no variable t32"},
             {"s16 == \"a\"", "no variable s16"},
             {"x1 == 2", "unexpected"},
             {"g3 = 5", "unexpected"},
             {"g3 == \"five\"", "compares only"},
             {"s2 < 3", "compares only"},
             {"-s2", "negated"},
             {"(g3 == 5", "')' expected"},
             {"g3 == 5)", "unexpected"},
             {"\"open", "no end"},
             {"99999999999", "not a number"},
             {"12ab", "not a number"},
             {std::string(200, '(') + "g3" + std::string(200, ')'), "nested"},
             {std::string(5000, ' '), "longer"},
         }) {
        std::string error;
        EXPECT_FALSE(Condition::Parse(c.text, error)) << c.text;
        // Only a fragment of the reason is matched, so its wording may change around that
        // fragment.
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.text << ": " << error;
    }
}

TEST(DapCondition, HitConditionsCountTheHits) {
    struct Case {
        const char* text;
        // The first character stands for hit 1, so "00100000" stops at the third hit only.
        const char* stopsAt;  // which of hits 1..8 stop, as 0/1
    };
    // A bare number means equality, and % stops at multiples: % 2 at hits 2, 4, 6 and 8, %3 at 3
    // and 6.
    for (Case c : std::initializer_list<Case>{
             {"> 3", "00011111"},
             {">=3", "00111111"},
             {"< 3", "11000000"},
             {"<= 3", "11100000"},
             {"3", "00100000"},
             {"== 3", "00100000"},
             {"=3", "00100000"},
             {"!= 3", "11011111"},
             {"% 2", "01010101"},
             {"%3", "00100100"},
         }) {
        std::string error;
        std::optional<HitCondition> h = HitCondition::Parse(c.text, error);
        ASSERT_TRUE(h) << c.text << ": " << error;
        std::string got;
        // Gathering all eight answers before comparing lets a failure print the whole pattern.
        // Hits count from 1.
        for (uint64_t hit = 1; hit <= 8; ++hit) got += h->Stops(hit) ? '1' : '0';
        EXPECT_EQ(got, c.stopsAt) << c.text;
    }
    // A zero divisor has to be refused while parsing, since no hit can be taken modulo 0.
    for (const char* bad : {"", ">", "% 0", "> three", "3 >", ">> 3", "-1"}) {
        std::string error;
        EXPECT_FALSE(HitCondition::Parse(bad, error)) << bad;
        EXPECT_NE(error.find("hit condition"), std::string::npos) << bad;
    }
}

TEST(DapCondition, LogMessagesInterpolate) {
    struct Case {
        const char* text;
        const char* out;
    };
    // Braces take a whole expression, so a comparison prints as 1; texts are inserted without
    // quotes, and doubled braces give one literal brace.
    for (Case c : std::initializer_list<Case>{
             {"g3 is {g3}", "g3 is 5"},
             {"{s2}/{t1}", "yes/3"},
             {"{g3 == 5} and {{braces}}", "1 and {braces}"},
             {"plain", "plain"},
             {"", ""},
         }) {
        std::string error;
        std::optional<LogMessage> log = LogMessage::Parse(c.text, error);
        ASSERT_TRUE(log) << c.text << ": " << error;
        EXPECT_EQ(log->Format(Lookup), c.out) << c.text;
    }
    // A closing brace without an opening one is refused too, not copied as plain text.
    for (const char* bad : {"{g3", "g3}", "{q}", "{}"}) {
        std::string error;
        EXPECT_FALSE(LogMessage::Parse(bad, error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

}  // namespace
