#pragma once
// What a debugger shows of the machine and may change: the scopes of a task's
// frame as name/value rows, and the expressions g3, t5, s2 and [block:offset]
// (the 32-bit word at that offset of the block slot), read or assigned with
// `= value`. Texts are UTF-8 outside, the game's code page inside.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct Machine;

enum class ScopeKind : int { Globals = 1, TaskVariables, Strings, ValueStack, TaskRecord, Input };
constexpr int kScopeCount = 6;

struct ScopeRow {
    std::string name, value, evaluateName;
};

const char* ScopeName(ScopeKind kind);
const char* TaskStateName(uint8_t state);
// "task 3 (timed wait)"
std::string TaskTitle(Machine& m, int task);
std::vector<ScopeRow> ScopeRows(Machine& m, ScopeKind kind, int task);
// Sets one row of a scope; the row's new value, or none with `error`.
std::optional<std::string> SetScopeRow(Machine& m, ScopeKind kind, int task, std::string_view name,
                                       std::string_view value, std::string& error);
// Evaluates (and, with "= value", assigns) an expression for `task`.
std::optional<std::string> EvaluateExpression(Machine& m, int task, std::string_view expression,
                                              std::string& error);
// "BLOCK:OFFSET" in decimal, as instruction references are written.
std::optional<std::pair<int, uint32_t>> ParseInstructionReference(std::string_view text);
// A code place as a client may name it: "BLOCK:OFFSET" (a block slot), or
// the form earlier versions gave source breakpoints, "entryN:OFFSET" (entry
// N of the script archive, in whichever slot holds it).
struct CodeReference {
    int slot = -1;   // a block slot, or -1
    int entry = -1;  // with slot -1: the archive entry
    uint32_t offset = 0;
};
std::optional<CodeReference> ParseCodeReference(std::string_view text);
std::string InstructionReference(int block, uint32_t offset);
