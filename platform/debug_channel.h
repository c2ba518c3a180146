#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The byte stream a debugger client speaks through: standard input and output,
// or one client on a loopback port. The debug adapter frames its messages on it.
class DebugChannel {
public:
    enum class ReadResult { Data, Nothing, Closed };
    virtual ~DebugChannel() = default;
    // Appends what has arrived to `out`, waiting at most `timeoutMs` for
    // something (0: only what is already there). Closed once the client has
    // gone and every byte it sent has been read.
    virtual ReadResult Read(std::string& out, int timeoutMs) = 0;
    // Writes every byte; false once the client has gone.
    virtual bool Write(std::string_view bytes) = 0;
};
