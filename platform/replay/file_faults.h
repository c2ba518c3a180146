#pragma once
#include <string_view>

// What a replay can make fail on purpose: the next read or the next write of a
// game file, named in UTF-8 as the input file names it. The host that reads and
// writes the game's files takes the failures.
class FileFaults {
public:
    virtual ~FileFaults() = default;
    virtual void FailNextRead(std::string_view utf8Name) = 0;
    virtual void FailNextWrite(std::string_view utf8Name) = 0;
};
