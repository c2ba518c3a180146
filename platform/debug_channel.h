#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The byte stream a debugger client speaks through: standard input and
// output, or clients one after another on a loopback port or a Unix socket.
// The debug adapter frames its messages on it.
class DebugChannel {
public:
    enum class ReadResult { Data, Nothing, Closed };
    virtual ~DebugChannel() = default;
    // Appends what has arrived to `out`, waiting at most `timeoutMs` for
    // something (0: only what is already there). Closed once the client has
    // gone and every byte it sent has been read (or while no client is there).
    virtual ReadResult Read(std::string& out, int timeoutMs) = 0;
    // Writes every byte; false once the client has gone.
    virtual bool Write(std::string_view bytes) = 0;

    // A channel that serves one client after another (a port, a socket): true.
    virtual bool TakesClients() const { return false; }
    // Waits at most `timeoutMs` for the next client once none is connected;
    // true when one is (a channel that takes no clients: false).
    virtual bool NextClient(int timeoutMs) {
        (void)timeoutMs;
        return false;
    }
    // Ends the connection with the current client (a listening channel then
    // waits for the next one).
    virtual void DropClient() {}
};
