// Small helpers shared by the script-machine tests.
#pragma once
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/support/test_machine.h"
#include "vm/command_table.h"
#include "vm/engine_texts.h"

// The opcode of a command, by its name in the command table.
inline uint16_t OpOf(std::string_view name) {
    const CommandInfo* c = FindCommand(name);
    EXPECT_NE(c, nullptr) << name;
    return c ? c->opcode : 0xFFFF;
}

constexpr Operand G(int i) {
    return GlobalOperand(i);
}
constexpr Operand L(int i) {
    return TaskOperand(i);
}
constexpr Operand S(int i) {
    return StringOperand(i);
}

// The ErrorCode named by the error box that was shown last; none when no box
// was shown, -1 when the box names no ErrorCode.
inline std::optional<int> ShownError(const TestMachine& t) {
    if (t.boxes.shown.empty()) return std::nullopt;
    const auto& box = t.boxes.shown.back();
    if (box.caption != texts::kSciErrorCaption) return std::nullopt;
    std::string_view message = box.text;
    message = message.substr(message.rfind('\n') + 1);
    for (int i = 0; i < 20; ++i)
        if (message == texts::kErrorMessages[i]) return i;
    // The text may have been cut at 79 bytes.
    for (int i = 0; i < 20; ++i)
        if (!message.empty() && std::string_view(texts::kErrorMessages[i]).starts_with(message))
            return i;
    return -1;
}

// A machine with one script in block 0 run by task 0.
struct ScriptRun {
    TestMachine t;
    Machine& m() { return *t.m; }
    // Runs `s` followed by EndAllTasks for up to `frames` frames.
    void Run(Script s, int frames = 1) {
        s.Op(OpOf("EndAllTasks"));
        t.Load(s);
        t.Run(frames);
    }
    std::optional<int> Error() const { return ShownError(t); }
    std::string Str(int i) { return std::string(m().strings[size_t(i)].View()); }
};
