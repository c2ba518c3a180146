#pragma once
// The program's arguments as UTF-8, the form every path of the program takes.
// POSIX systems hand them over as bytes; Windows hands main() its arguments in
// the ANSI code page, where a name such as C:\Users\田中\ has no spelling, so
// there they are read again from the system's UTF-16 command line.
#include <string>
#include <vector>

class CommandLineUtf8 {
public:
    CommandLineUtf8(int argc, char** argv);
    int Count() const { return int(pointers_.size()) - 1; }
    // argv's form (null-terminated), alive as long as this object.
    char** Values() { return pointers_.data(); }

private:
    std::vector<std::string> args_;
    std::vector<char*> pointers_;
};
