#pragma once
#include <ostream>
#include <string>
#include <vector>

// scitext export / import; the exit code. `executablePath` finds the font
// substitution files as the engine does.
int RunScitext(const std::vector<std::string>& args, const std::string& executablePath,
               std::ostream& out, std::ostream& err);
