// The arguments from the UTF-16 command line, split by the system's own rules
// (those main()'s argv follows), each turned into UTF-8.
#include <windows.h>

// After windows.h, which it needs.
#include <shellapi.h>

#include "platform/shared/command_line.h"
#include "platform/windows/wide_text.h"

CommandLineUtf8::CommandLineUtf8(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide != nullptr && count == argc) {
        for (int i = 0; i < count; ++i) args_.push_back(Utf8Of(wide[i]));
    } else {
        // Not this process's own command line (a caller's own argv): kept as given.
        args_.assign(argv, argv + (argc > 0 ? argc : 0));
    }
    if (wide != nullptr) LocalFree(wide);
    for (std::string& arg : args_) pointers_.push_back(arg.data());
    pointers_.push_back(nullptr);
}
