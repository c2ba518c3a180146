#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Where a debugger wants the machine to stop before a command. Plain data,
// filled in by the application's debug adapter between turns; the interpreter
// looks at it only while `armed`, so a run without a debugger pays one test
// per command and behaves exactly as before.
enum class StepKind : uint8_t { None, In, Over, Out };
enum class StopReason : uint8_t { None, Breakpoint, Step, Pause };

// A code address to stop at: a block slot's offset, or the offset of an
// archive entry in whichever slot holds it (source lines of a project).
struct CodeBreakpoint {
    int id = 0;
    int slot = -1;        // a block slot, or -1
    std::string archive;  // with entry >= 0: the archive's name as the scripts open it
    int32_t entry = -1;
    uint32_t offset = 0;
};

struct DebugStops {
    bool armed = false;  // breakpoints, a step or a pause wait: look before every command
    bool pause = false;  // stop at the next command of any task
    std::vector<CodeBreakpoint> breakpoints;
    int stepTask = -1;
    StepKind step = StepKind::None;
    uint8_t stepDepth = 0;  // the task's depth when the step began
    uint32_t holdMask = 0;  // tasks that sit out their turns (a step that holds the others)

    // The stop, set by the interpreter: the task's offset is the command that
    // has not run yet, and RunTurns returned before the task's trap check.
    StopReason reason = StopReason::None;
    int hitBreakpoint = 0;
    uint8_t stoppedTask = 0;
    // Set by the adapter to go on: RunTurns starts again at the stopped task,
    // whose command then runs without a second look, with the turn's count.
    bool resuming = false;
    uint16_t turnCommands = 0;

    bool Stopped() const { return reason != StopReason::None; }
    void Rearm() { armed = pause || step != StepKind::None || !breakpoints.empty(); }
};
