#pragma once
#include <array>
#include <cstdint>

#include "vm/message_record.h"

constexpr int kTaskCount = 32;
constexpr int kStackDepth = 8;
constexpr int kValueStackSize = 80;

// TaskState values; the scheduler runs the handler of the task's state once per turn.
enum TaskState : uint8_t {
    kRunning = 0,
    kTimedWait = 1,
    kCursorClickWait = 2,
    kAnimatedClickWait = 3,
    kMessageReveal = 4,
    kChoiceWait = 5,
    kHotspotWait = 6,
    kTransition = 7,
    kMenuPairWait = 9,
    kInputBoxWait = 10,
};

// One of the 32 cooperative tasks. The task's message record is part of it;
// the menu records (HotspotMenu, ChoiceMenu) live with the text subsystem,
// indexed by the task's number.
struct TaskRecord {
    uint8_t block = 0;    // BlockSlots slot holding the task's script
    uint32_t offset = 0;  // next command, from the start of the block's data
    uint8_t depth = 0;    // frames on the control stack, 0-8
    uint8_t state = 0;    // TaskState
    uint32_t waitCount = 0;
    uint32_t waitTime = 0;  // deadline of the timed wait; other waits time with it too
    std::array<int32_t, 32> vars{};
    uint8_t trapBlock = 255;
    int32_t trapOffset = -1;
    uint8_t trapDepth = 0;
    uint16_t trapCause = 0;
    uint16_t trapMask = 0xFFFF;
    std::array<uint8_t, kStackDepth> savedBlock{};
    std::array<uint32_t, kStackDepth> savedOffset{};
    std::array<uint16_t, kStackDepth> loopCount{};
    std::array<int32_t, kValueStackSize> valueStack{};
    uint16_t valueCount = 0;
    uint32_t stopwatchStart = 0;
    MessageRecord message;
};
