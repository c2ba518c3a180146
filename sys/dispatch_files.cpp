// The group 7 dispatcher, apart from the handlers so that the handlers link
// (and are tested) without the image and sound rows of other folders.
#include "sys/commands_files.h"

CommandResult DispatchFiles(Machine& m, uint8_t low) {
    switch (low) {
#define COMMAND(op, name, ...) \
    case (op)&0xFF:            \
        return name(m);
#include "vm/commands/group7.def"
#undef COMMAND
        default:
            return kCommandError;
    }
}
