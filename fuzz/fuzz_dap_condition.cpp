// Breakpoint conditions, hit conditions and log messages as a client types
// them: any text parses or is refused with a reason, never a crash, and a
// parsed one evaluates against any variables without failing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/debugger/dap_condition.h"
#include "fuzz/fuzz_support.h"

namespace {

// Variables that depend on their names, so comparisons go both ways.
ConditionValue Lookup(char kind, int index) {
    if (kind == 's') return std::string(size_t(index % 3), 'a');
    return int64_t(index * (kind == 'g' ? 7 : -3));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (std::optional<Condition> c = Condition::Parse(text, error)) {
        c->Holds(Lookup);
        ConditionValue v = c->Value(Lookup);
        (void)v;
    } else {
        fuzz::Check(!error.empty(), "a refused condition says why");
    }
    error.clear();
    if (std::optional<HitCondition> h = HitCondition::Parse(text, error)) {
        for (uint64_t hit = 1; hit < 4; ++hit) h->Stops(hit);
    } else {
        fuzz::Check(!error.empty(), "a refused hit condition says why");
    }
    error.clear();
    if (std::optional<LogMessage> log = LogMessage::Parse(text, error)) {
        std::string out = log->Format(Lookup);
        (void)out;
    } else {
        fuzz::Check(!error.empty(), "a refused log message says why");
    }
    return 0;
}
