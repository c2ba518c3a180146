// POSIX arguments are bytes already: kept as they are.
#include "platform/shared/command_line.h"

CommandLineUtf8::CommandLineUtf8(int argc, char** argv)
    : args_(argv, argv + (argc > 0 ? argc : 0)) {
    for (std::string& arg : args_) pointers_.push_back(arg.data());
    pointers_.push_back(nullptr);
}
