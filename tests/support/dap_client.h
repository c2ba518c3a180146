#pragma once
// A small debugger client for the end-to-end tests: it starts
// `vomarin --headless --dap ...` with pipes on its standard input and output,
// sends requests and reads responses and events, each read with a deadline so
// a silent engine fails the test instead of hanging it.
#include <string>
#include <vector>

#include "app/debugger/dap_json.h"

// The engine's door for a client other than standard input and output.
struct DapDoor {
    int port = 0;        // --dap-port PORT
    std::string socket;  // or --dap-socket PATH
    // Given to the engine as $VOMARIN_DAP_TOKEN (empty: the engine makes its
    // own); launch and attach show it unless the test gives its own "token".
    std::string token = "a-token-of-the-tests-0123456789";
    bool connect = true;     // connect at once (else: Join later)
    std::string stderrFile;  // the engine's stderr goes here (empty: left alone)
};

class DapClient {
public:
    // Starts the engine with `args` (after `--headless --dap`).
    explicit DapClient(const std::vector<std::string>& args);
    // Starts the engine with `--headless --dap-port PORT args` and connects to
    // it on 127.0.0.1 (the engine's output is then left alone).
    DapClient(int port, const std::vector<std::string>& args);
    // Starts the engine with the door and `args` (after `--headless`).
    DapClient(const DapDoor& door, const std::vector<std::string>& args);
    // A port that was free a moment ago.
    static int FreePort();
    ~DapClient();
    DapClient(const DapClient&) = delete;
    DapClient& operator=(const DapClient&) = delete;

    // Connects (again) to the engine's door, as a new client; false when
    // nobody answers within a few seconds. The last connection is closed first.
    bool Join(const DapDoor& door);
    // Closes the connection as a client that goes away would.
    void Leave();
    // Sends `signal` to the engine.
    void Signal(int signal);
    // The token launch and attach show (empty: none is added).
    void UseToken(std::string token) { token_ = std::move(token); }

    // Sends a request; returns its seq.
    int Send(const std::string& command, Json arguments = Json::Object());
    // Sends raw bytes as they are (framing included).
    void SendRaw(const std::string& bytes);
    // The next message; a null Json when none came within the deadline or the engine closed.
    Json Next(int timeoutMs = 10000);
    // Reads until the response to `seq`; events on the way are kept in Seen().
    Json Response(int seq);
    // Reads until the event `name` (an event seen before is taken first).
    Json WaitEvent(const std::string& name);
    // Sends and waits for its response.
    Json Request(const std::string& command, Json arguments = Json::Object());
    const std::vector<Json>& Seen() const { return seen_; }
    // Closes the engine's input and waits for its exit code (-1 after a timeout).
    int Wait(int timeoutMs = 20000);

private:
    bool Connect(const DapDoor& door);
    int pid_ = -1;
    std::string token_;
    int toEngine_ = -1, fromEngine_ = -1;
    int seq_ = 0;
    std::string buffer_;
    std::vector<Json> seen_;
    size_t taken_ = 0;  // events of seen_ already returned by WaitEvent
};
