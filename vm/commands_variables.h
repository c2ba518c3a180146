// The handlers of group 1, shared by the files that implement them
// (commands_variables.cpp, commands_string_variables.cpp, commands_block_access.cpp) and
// the group's dispatcher.
#pragma once
#include "vm/machine.h"

namespace variable_commands {

#define COMMAND(op, name, ...) CommandResult name(Machine& m);
#include "vm/commands/group1.def"
#undef COMMAND

}  // namespace variable_commands
