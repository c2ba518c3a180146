// Every group's dispatcher comes from its rows of the command table: each row
// becomes a case that calls the handler of its name, which the header of the
// row's home folder declares.
#include "engine/command_dispatch.h"

#include <array>

#include "audio/audio_commands.h"
#include "audio/audio_state.h"
#include "engine/app_commands.h"
#include "gfx/gfx_commands.h"
#include "gfx/gfx_state.h"
#include "gfx/transitions.h"
#include "sys/sys_commands.h"
#include "sys/sys_state.h"
#include "text/input_box.h"
#include "text/message.h"
#include "text/text_commands.h"
#include "vm/command_table.h"
#include "vm/vm_commands.h"

// Only the low byte makes the case label, so each .def file included in a switch has to hold the
// rows of a single group; home and flags are dropped here.
#define COMMAND(op, name, home, flags, ...) \
    case (op)&0xFF:                         \
        return name(m);

CommandResult DispatchControl(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group0.def"
        // A low byte without a row runs no handler, so its operands are left unread.
        default:
            return kCommandError;
    }
}

// Two rows of one group with the same low byte would be duplicate case labels and stop the build.
CommandResult DispatchVariables(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group1.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchText(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group2.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchGraphics(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group3.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchMenus(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group4.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchSystem(Machine& m, uint8_t low) {
    // For opcode 0x0584, low is 0x84 and the row's case returns AskMessageBox(m).
    switch (low) {
#include "vm/commands/group5.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchInput(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group6.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchFiles(Machine& m, uint8_t low) {
    // The group number does not arrive here, so a low byte sent to the wrong dispatcher would be
    // matched against the wrong rows.
    switch (low) {
#include "vm/commands/group7.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchAudio(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group8.def"
        default:
            return kCommandError;
    }
}

CommandResult DispatchRegistry(Machine& m, uint8_t low) {
    switch (low) {
#include "vm/commands/group9.def"
        default:
            return kCommandError;
    }
}

#undef COMMAND

namespace {

// The same rows by full opcode, for the interpreter's one-call dispatch.
constexpr std::array<CommandHandler, kGroupCount * 256> BuildHandlers() {
    // Value-initialised, so an opcode without a row stays null, where the dispatchers return
    // kCommandError instead.
    std::array<CommandHandler, kGroupCount * 256> table{};
// The full opcode is the index: 0x0584 fills entry 5 * 256 + 132 = 1412.
#define COMMAND(op, name, home, flags, ...) table[op] = &name;
#include "vm/commands.def"
#undef COMMAND
    return table;
}

// Filled at compile time: an opcode past the last group stops the build, and an engine made during
// static initialisation already finds the table complete.
constinit const std::array<CommandHandler, kGroupCount* 256> kHandlers = BuildHandlers();

}  // namespace

void InstallCommands(Machine& m) {
    // The position is the group number, so DispatchSystem, built from group5.def, has to stay at
    // index 5.
    m.groups = {DispatchControl, DispatchVariables, DispatchText,  DispatchGraphics,
                DispatchMenus,   DispatchSystem,    DispatchInput, DispatchFiles,
                DispatchAudio,   DispatchRegistry};
    m.handlers = kHandlers.data();
    // Has to follow the assignment of m.groups, whose new value it takes.
    m.handlerGroups = m.groups;

    // Indexed by wait state, so these lines can stand in any order, but a new state needs its own
    // entry.
    m.waitHandlers[kTimedWait] = TimedWait;
    m.waitHandlers[kCursorClickWait] = CursorClickWait;
    m.waitHandlers[kAnimatedClickWait] = AnimatedClickWait;
    m.waitHandlers[kMessageReveal] = MessageReveal;
    m.waitHandlers[kChoiceWait] = ChoiceWait;
    m.waitHandlers[kHotspotWait] = HotspotWait;
    m.waitHandlers[kTransition] = TransitionWait;
    m.waitHandlers[kMenuPairWait] = MenuPairWait;
    m.waitHandlers[kInputBoxWait] = InputBoxWait;
}
