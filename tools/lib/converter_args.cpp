/*
 * Walks a converter's command line once from left to right, filling in the input and output names
 * and passing other dashed arguments to the tool's own callback. The first help, version or error
 * met ends the walk, and the check for missing names comes after it.
 */
#include "tools/lib/converter_args.h"

#include <iostream>

#include "platform/shared/program_version.h"

namespace {

int Usage(const std::string& tool, const char* usage, const std::string& why) {
    std::cerr << tool << ": " << why << "\n" << usage;
    return 2;
}

}  // namespace

int ParseConverterArgs(int argc, char** argv, const std::string& tool, const char* usage,
                       const std::string& inputNoun,
                       const std::function<bool(const std::string&)>& option, ConverterArgs& args) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << usage;
            return 0;
        } else if (a == "--version") {
            std::cout << VersionLine(tool) << "\n";
            return 0;
        } else if (a == "-o") {
            if (i + 1 >= argc) return Usage(tool, usage, "-o needs a file");
            // The next argument is taken whatever it looks like, so "-o -" works; a repeated -o
            // replaces the earlier name.
            args.out = argv[++i];
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" fails the size test and counts as the input. An empty callback is tested
            // first, since calling one throws.
            if (!option || !option(a)) return Usage(tool, usage, "unknown option " + a);
        } else if (!args.in.empty()) {
            return Usage(tool, usage, "only one input " + inputNoun + " may be given");
        } else {
            args.in = a;
        }
    }
    if (args.in.empty()) return Usage(tool, usage, "no input " + inputNoun);
    if (args.out.empty()) return Usage(tool, usage, "no output file (-o)");
    return -1;
}
