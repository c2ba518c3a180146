#pragma once
// A small debugger client for the end-to-end tests: it starts
// `vomarin --headless --dap ...` with pipes on its standard input and output,
// sends requests and reads responses and events, each read with a deadline so
// a silent engine fails the test instead of hanging it.
#include <string>
#include <vector>

#include "app/debugger/dap_json.h"

class DapClient {
public:
    // Starts the engine with `args` (after `--headless --dap`).
    explicit DapClient(const std::vector<std::string>& args);
    // Starts the engine with `--headless --dap-port PORT args` and connects to
    // it on 127.0.0.1 (the engine's output is then left alone).
    DapClient(int port, const std::vector<std::string>& args);
    // A port that was free a moment ago.
    static int FreePort();
    ~DapClient();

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
    int pid_ = -1;
    int toEngine_ = -1, fromEngine_ = -1;
    int seq_ = 0;
    std::string buffer_;
    std::vector<Json> seen_;
    size_t taken_ = 0;  // events of seen_ already returned by WaitEvent
};
