// scitext: a game's texts out as a PO file for translators, and back in.
#include <iostream>

#include "platform/shared/posix_host.h"
#include "tools/scitext/scitext_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunScitext(args, PosixHost().ExecutablePath(), std::cout, std::cerr);
}
