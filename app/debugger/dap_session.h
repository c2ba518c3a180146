#pragma once
// The debug adapter: the Debug Adapter Protocol spoken over a DebugChannel,
// with the machine's active tasks as threads (thread id = task index + 1).
// It sets the machine's DebugStops, holds the frame while the machine is
// stopped (the clock held, the window repainted, the sound paused), and sends
// message boxes, script errors and logpoints to the client as output. The
// interpreter stops at every breakpoint's place; the session weighs the
// breakpoint's condition, hit count and log message there and lets the game
// go on at once when it is not to stop. A port or socket serves one client
// after another; each request goes through the table kRoutes.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/debugger/dap_condition.h"
#include "app/debugger/dap_json.h"
#include "app/debugger/dap_listing.h"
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

class Engine;
struct Machine;

class DapSession final : public StopHandler {
public:
    DapSession(std::unique_ptr<DebugChannel> channel, DebugHost& host);
    ~DapSession() override;

    // --source-project: the project folder the frames and breakpoints map to,
    // for the entries of `scriptArchive` (the .ini's first line), whose bytes
    // are `archiveBytes` (none: it could not be read). A project written from
    // another archive is kept, but its breakpoints stay unverified.
    bool LoadProject(const std::string& dir, const std::string& scriptArchive,
                     const std::optional<std::vector<uint8_t>>& archiveBytes, int codepage,
                     std::string& error);
    // A client must show `token` in launch or attach before anything else it asks.
    void RequireToken(std::string token) { token_ = std::move(token); }
    // Before the machine exists: the machine reads the held clock, and boxes
    // are told to the client.
    void WrapPlatform(Platform& platform);
    void Attach(Engine& engine);
    // Lets go of the machine before it goes away (its listeners point here).
    void Detach();
    // Before start-up: waits for a client on a port or socket, then serves
    // requests until configurationDone (or until a standard-I/O client goes).
    // False when the client asked to end before the game began, or a stop
    // signal came while waiting.
    bool AwaitConfiguration(Engine& engine);
    // After every frame: the requests that came while the game ran; a pause
    // that found no command to stop at stops here, between frames.
    void AfterFrame(Engine& engine);
    void HoldStopped(Machine& m) override;
    // The game ended with `exitCode`: exited and terminated, then the client's disconnect.
    void Finish(Engine& engine, int exitCode);

    // A box, told to the client before it is shown.
    void TellBox(std::string_view caption, std::string_view text, int codepage);
    // A --trace line (UTF-8), told to the client.
    void TellTrace(const std::string& line);

private:
    enum class Phase { Configuring, Running, Stopped, Ended };
    // Frame ids: task * kFrameStride + level + 1 (a task has at most 9 frames).
    static constexpr int kFrameStride = 16;
    // Variables references: scope * kScopeStride + task + 1.
    static constexpr int kScopeStride = 64;
    // One request of the protocol: its handler gives the response's body, or
    // sets `error` for an error response.
    using Handler = Json (DapSession::*)(Machine&, const Json& args, std::string& error);
    struct Route {
        const char* command;
        Handler handler;
        bool beforeAdmission;  // answered before the client has shown its token
    };
    static const Route kRoutes[];
    // What a breakpoint asks before it stops, and its hits so far.
    struct BreakpointRule {
        std::optional<Condition> condition;
        std::optional<HitCondition> hitCondition;
        std::optional<LogMessage> logMessage;
        uint64_t hits = 0;
    };
    // A step the client asked for, kept so a breakpoint that does not stop
    // (its condition is false) leaves the step going.
    struct StepWanted {
        StepKind kind = StepKind::None;
        int task = -1;
        uint8_t depth = 0;
        uint32_t holdMask = 0;
    };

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
    // Every breakpoint, step and pause gone, and a stopped machine let go.
    void ClearStops(Machine& m);
    // The game is to end: no further stop, and exited/terminated follow its end.
    void EndGame(Machine& m);
    // A listening channel's next client, once the last has gone: a fresh session.
    bool WelcomeNextClient(int timeoutMs);
    void RebuildBreakpoints(Machine& m);
    // A breakpoint stopped the machine: its condition, hit count and log
    // message decide; false when the game is to go on at once.
    bool BreakpointStops(Machine& m, Json& stopped);
    ConditionValue ReadVariable(Machine& m, int task, char kind, int index);
    // Reads condition, hitCondition and logMessage of `b` into a rule for
    // breakpoint `id`; false with the reason when one of them is not understood.
    bool TakeRule(int id, const Json& b, std::string& why);

    // Requests (dap_session_requests.cpp, dap_session_breakpoints.cpp).
    Json Initialize(Machine& m, const Json& args, std::string& error);
    Json LaunchRequest(Machine& m, const Json& args, std::string& error);
    Json AttachRequest(Machine& m, const Json& args, std::string& error);
    Json ConfigurationDone(Machine& m, const Json& args, std::string& error);
    Json SetBreakpoints(Machine& m, const Json& args, std::string& error);
    Json SetInstructionBreakpoints(Machine& m, const Json& args, std::string& error);
    Json SetFunctionBreakpoints(Machine& m, const Json& args, std::string& error);
    Json SetExceptionBreakpoints(Machine& m, const Json& args, std::string& error);
    Json Threads(Machine& m, const Json& args, std::string& error);
    Json StackTrace(Machine& m, const Json& args, std::string& error);
    Json Scopes(Machine& m, const Json& args, std::string& error);
    Json Variables(Machine& m, const Json& args, std::string& error);
    Json SetVariable(Machine& m, const Json& args, std::string& error);
    Json Evaluate(Machine& m, const Json& args, std::string& error);
    Json Continue(Machine& m, const Json& args, std::string& error);
    Json Next(Machine& m, const Json& args, std::string& error);
    Json StepIn(Machine& m, const Json& args, std::string& error);
    Json StepOut(Machine& m, const Json& args, std::string& error);
    Json Pause(Machine& m, const Json& args, std::string& error);
    Json Disconnect(Machine& m, const Json& args, std::string& error);
    Json Terminate(Machine& m, const Json& args, std::string& error);
    Json Disassemble(Machine& m, const Json& args, std::string& error);
    Json LoadedSources(Machine& m, const Json& args, std::string& error);
    Json Source(Machine& m, const Json& args, std::string& error);

    Json Start(Machine& m, const Json& args, bool launch, std::string& error);
    Json Step(Machine& m, const Json& args, StepKind kind, bool over, std::string& error);
    Json Frame(Machine& m, int task, int level, int block, uint32_t offset);
    Json SourceOf(int entry);
    // A block slot without a project file: its generated listing as a source.
    Json ListingSourceOf(Machine& m, int slot);
    int EntryInSlot(Machine& m, int block);
    // The slot that holds `entry` of the script archive now; -1 for none.
    int SlotOfEntry(Machine& m, int entry);
    int TaskOfThread(Machine& m, const Json& args, std::string& error, bool mustBeActive = true);
    // Lines and columns as the client counts them (initialize's linesStartAt1).
    int64_t ClientLine(int line) const { return line <= 0 ? 0 : line - 1 + lineBase_; }
    int64_t ClientColumn(int column) const { return column <= 0 ? 0 : column - 1 + columnBase_; }
    int OwnLine(int64_t clientLine) const { return int(clientLine + 1 - lineBase_); }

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
    bool ending_ = false;       // terminate asked the game to end
    bool admitted_ = true;      // the client showed the token (or none is asked)
    std::string token_;         // what a client must show; empty: nothing
    int64_t seq_ = 0;
    uint32_t reportedThreads_ = 0;
    int lineBase_ = 1, columnBase_ = 1;
    // Why the project's breakpoints stay unverified (another archive's project).
    std::string projectMismatch_;
    // Run after the response to the request being handled (an event that
    // must follow it, a detach that ends the sending).
    std::vector<void (DapSession::*)(Machine&)> afterResponse_;
    void SendInitialized(Machine&);
    void DetachKeepingGame(Machine& m) { Detach(m, false); }
    void DetachEndingGame(Machine& m) { Detach(m, true); }
    StepWanted stepWanted_;
    BlockListings listings_;
    std::map<int, BreakpointRule> rules_;

    struct SourceBreakpoints {
        int entry;
        std::vector<CodeBreakpoint> points;
    };
    std::vector<SourceBreakpoints> sourceBreakpoints_;
    std::vector<CodeBreakpoint> instructionBreakpoints_;
    std::vector<CodeBreakpoint> functionBreakpoints_;
    int nextBreakpointId_ = 1;
};
