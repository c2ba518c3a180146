#pragma once
// The debug adapter: the Debug Adapter Protocol spoken over a DebugChannel,
// with the machine's active tasks as threads (thread id = task index + 1).
// It sets the machine's DebugStops, holds the frame while the machine is
// stopped (the clock held, the window repainted, the sound paused), and sends
// message boxes and script errors to the client as output.
#include <memory>
#include <string>
#include <vector>

#include "app/debugger/dap_json.h"
#include "app/debugger/dap_reader.h"
#include "app/debugger/debug_host.h"
#include "engine/held_clock.h"
#include "engine/stop_handler.h"
#include "platform/debug_channel.h"
#include "platform/diagnostics.h"
#include "platform/message_boxes.h"
#include "platform/platform.h"
#include "script/dap_source_map.h"
#include "vm/command_result.h"
#include "vm/debug_stops.h"

struct Machine;

class DapSession final : public StopHandler {
public:
    DapSession(std::unique_ptr<DebugChannel> channel, DebugHost& host);
    ~DapSession() override;

    // --source-project: the project folder the frames and breakpoints map to,
    // for the entries of `scriptArchive` (the .ini's first line).
    bool LoadProject(const std::string& dir, const std::string& scriptArchive, int codepage,
                     std::string& error);
    // Before the machine exists: the machine reads the held clock, and boxes
    // are told to the client.
    void WrapPlatform(Platform& platform);
    void Attach(Machine& m);
    // Lets go of the machine before it goes away (its listeners point here).
    void Detach();
    // Before start-up: serves requests until configurationDone (or until the
    // client goes). False when the client asked to end before the game began.
    bool AwaitConfiguration(Machine& m);
    // After every frame: the requests that came while the game ran; a pause
    // that found no command to stop at stops here, between frames.
    void AfterFrame(Machine& m);
    void HoldStopped(Machine& m) override;
    // The game ended with `exitCode`: exited and terminated, then the client's disconnect.
    void Finish(Machine& m, int exitCode);

    // A box, told to the client before it is shown.
    void TellBox(std::string_view caption, std::string_view text, int codepage);
    // A --trace line (UTF-8), told to the client.
    void TellTrace(const std::string& line);

private:
    enum class Phase { Configuring, Running, Stopped, Ended };

    void Hold(Machine& m, Json stopped);
    void OnError(Machine& m, ErrorCode code, std::string_view text);
    // Reads what arrived (waiting up to timeoutMs) and serves every whole message.
    void Serve(Machine& m, int timeoutMs);
    void Handle(Machine& m, const Json& request);
    void Respond(const Json& request, Json body = Json::Object());
    void RespondError(int64_t requestSeq, const std::string& command, const std::string& message);
    void Event(const std::string& name, Json body = Json::Object());
    void Send(Json message);
    void Output(const std::string& category, const std::string& text);
    void ThreadEvents(Machine& m);
    void Detach(Machine& m, bool terminate);
    void RebuildBreakpoints(Machine& m);

    // Requests.
    Json SetBreakpoints(const Json& args, std::string& error);
    Json SetInstructionBreakpoints(const Json& args);
    Json SetFunctionBreakpoints(const Json& args);
    Json Threads(Machine& m);
    Json StackTrace(Machine& m, const Json& args, std::string& error);
    Json Scopes(Machine& m, const Json& args, std::string& error);
    Json Variables(Machine& m, const Json& args, std::string& error);
    Json SetVariable(Machine& m, const Json& args, std::string& error);
    Json Evaluate(Machine& m, const Json& args, std::string& error);
    bool Step(Machine& m, const Json& args, const std::string& command, std::string& error);
    Json Frame(Machine& m, int task, int level, int block, uint32_t offset);
    Json SourceOf(int entry);
    int EntryInSlot(Machine& m, int block);
    int TaskOfThread(Machine& m, const Json& args, std::string& error, bool mustBeActive = true);

    std::unique_ptr<DebugChannel> channel_;
    DebugHost& host_;
    DapReader reader_;
    SourceMap sources_;
    std::string scriptArchive_;
    std::unique_ptr<HeldClock> clock_;
    std::unique_ptr<MessageBoxes> boxes_;
    std::unique_ptr<Diagnostics> diagnostics_;
    Machine* machine_ = nullptr;

    Phase phase_ = Phase::Configuring;
    bool detached_ = false;     // the client went, or disconnected
    bool resume_ = false;       // a request let the machine go on
    bool quit_ = false;         // the client asked the game to end
    bool launched_ = true;      // launch (ends the game at disconnect) or attach
    bool pauseWanted_ = false;  // a pause that has not stopped yet
    int64_t seq_ = 0;
    uint32_t reportedThreads_ = 0;

    struct SourceBreakpoints {
        int entry;
        std::vector<CodeBreakpoint> points;
    };
    std::vector<SourceBreakpoints> sourceBreakpoints_;
    std::vector<CodeBreakpoint> instructionBreakpoints_;
    std::vector<CodeBreakpoint> functionBreakpoints_;
    int nextBreakpointId_ = 1;
};
