#pragma once
#include <ostream>
#include <string>
#include <vector>

// The sciarc program: `args` are the arguments after the program name.
// Returns the exit code (0 success, 1 failure, 2 usage error).
int RunSciarc(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
