// sciarc: builds, lists and takes apart the engine's archive files.
#include <iostream>

#include "tools/lib/sciarc_main.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunSciarc(args, std::cout, std::cerr);
}
