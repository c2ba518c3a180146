#pragma once
#include <functional>
#include <string>

// The command line every one-file converter shares: one input, `-o OUT`,
// `--help`, `--version`, and whatever flags the tool adds through `option`.
struct ConverterArgs {
    std::string in;
    std::string out;
};

// `option` is asked about every argument starting with '-' that is not -o or
// --help and answers whether it knew it. `inputNoun` names the input in the
// usage errors ("picture", "file"). Returns the exit code when the run ends
// here (0 after --help or --version, 2 after a usage error, both printed), or -1 when the
// tool goes on with `args`.
int ParseConverterArgs(int argc, char** argv, const std::string& tool, const char* usage,
                       const std::string& inputNoun,
                       const std::function<bool(const std::string&)>& option, ConverterArgs& args);
