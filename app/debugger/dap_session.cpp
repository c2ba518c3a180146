/*
 * Runs one debug conversation between a client and the game's interpreter. Bytes read in Serve
 * become messages, Handle routes each to a handler and answers it, and handlers act by changing
 * the machine's debugStops and the flags resume_, quit_ and detached_. The interpreter comes back
 * through HoldStopped and OnError, which end in Hold: a loop on the game's own thread that keeps
 * serving requests until one of those flags lets it out. WrapPlatform comes before the machine
 * exists, then Attach, AwaitConfiguration, AfterFrame once per frame, and Finish. Whatever goes to
 * the client passes through Send, which falls silent once detached_ is set.
 */
#include "app/debugger/dap_session.h"

#include "app/debugger/dap_scopes.h"
#include "engine/app_state.h"
#include "engine/engine.h"
#include "platform/shared/codepage.h"
#include "platform/shared/stop_signals.h"
#include "tools/lib/archive_project.h"
#include "vm/command_table.h"
#include "vm/engine_texts.h"
#include "vm/machine.h"

namespace {

// How long the end of a session waits for the client's disconnect.
constexpr int kFarewellMs = 3000;
// How often a stopped machine repaints the window while no request comes.
constexpr int kStoppedPollMs = 15;
// How often a wait for a client looks for a stop signal.
constexpr int kSignalPollMs = 100;

// Boxes go to the client as output, then to the real boxes.
class TellingBoxes final : public MessageBoxes {
public:
    TellingBoxes(MessageBoxes& inner, DapSession& session) : inner_(inner), session_(session) {}
    int Show(std::string_view caption, std::string_view text, uint32_t flags, int codepage,
             bool hasOwner) override {
        session_.TellBox(caption, text, codepage);
        return inner_.Show(caption, text, flags, codepage, hasOwner);
    }

private:
    MessageBoxes& inner_;
    DapSession& session_;
};

// --trace lines go to the client as output too, and to wherever they went.
class TellingDiagnostics final : public Diagnostics {
public:
    TellingDiagnostics(Diagnostics& inner, DapSession& session, const Platform& platform)
        : inner_(inner), session_(session), platform_(platform) {}
    // Say and Fact stay with the inner diagnostics; of the output calls, Trace alone is copied to
    // the client.
    void Say(std::string_view line) override { inner_.Say(line); }
    void Fact(std::string_view line) override { inner_.Fact(line); }
    bool Tracing() const override { return inner_.Tracing(); }
    void Trace(std::string_view line) override {
        inner_.Trace(line);
        // The inner diagnostics get the line as it came, in the game's code page; the client gets
        // UTF-8. The code page is read at each call, so a change during start-up takes effect from
        // the next line on.
        session_.TellTrace(ToUtf8(line, platform_.codepage));
    }

private:
    Diagnostics& inner_;
    DapSession& session_;
    const Platform& platform_;  // its code page is the game's once start-up has found it
};

// A step over a call runs the whole call: the table says which commands call.
bool IsCall(uint16_t opcode) {
    // An opcode the table does not know counts as no call, so a step over it ends at the task's
    // next command.
    const CommandInfo* info = FindCommand(opcode);
    return info != nullptr && info->flow == CommandFlow::CALLS;
}

// The names are the protocol's own words for the `reason` of a stopped event. None has no such
// word and is told as a pause.
const char* StopReasonName(StopReason r) {
    switch (r) {
        case StopReason::Breakpoint:
            return "breakpoint";
        case StopReason::Step:
            return "step";
        case StopReason::Pause:
            return "pause";
        case StopReason::None:
            break;
    }
    return "pause";
}

}  // namespace

DapSession::DapSession(std::unique_ptr<DebugChannel> channel, DebugHost& host)
    : channel_(std::move(channel)), host_(host) {}

DapSession::~DapSession() {
    Detach();
}

// Lets go of the machine, where the overload with arguments lets go of the client. It reaches the
// engine through the machine, so both must still be alive; a second call finds machine_ null and
// does nothing.
void DapSession::Detach() {
    if (machine_) {
        machine_->errorListener = nullptr;
        machine_->engine->AttachDebugger(nullptr);
    }
    machine_ = nullptr;
}

// False means the project itself could not be loaded. A project that loads but does not fit the
// archive still gives true, and the reason is left in projectMismatch_, which stays empty when the
// hashes agree.
bool DapSession::LoadProject(const std::string& dir, const std::string& scriptArchive,
                             const std::optional<std::vector<uint8_t>>& archiveBytes, int codepage,
                             std::string& error) {
    scriptArchive_ = scriptArchive;
    if (!sources_.Load(dir, codepage, error)) return false;
    // A project of another version of the game maps lines to offsets that
    // hold other commands: its breakpoints would be verified and never hit.
    std::optional<std::string> recorded = sources_.RecordedArchiveHash();
    // The order matters: the hashes are compared in the last branch, where both the archive bytes
    // and the recorded hash are known to be there.
    if (!archiveBytes)
        projectMismatch_ = "the game's script archive " + scriptArchive + " cannot be read";
    else if (!recorded)
        projectMismatch_ = "the project records no archive hash: write it again with sciasm -d " +
                           scriptArchive + " --project " + dir;
    else if (*recorded != ArchiveHash(*archiveBytes))
        projectMismatch_ = "the project was written from another " + scriptArchive +
                           " than the game's: write it again with sciasm -d";
    return true;
}

// Each wrapper is built around the object the platform points to now and then takes its place. The
// session owns the wrappers, so it must outlive every use of the platform. Call this once: a
// second call would build boxes around the very wrapper that the assignment then destroys.
void DapSession::WrapPlatform(Platform& platform) {
    clock_ = std::make_unique<HeldClock>(*platform.clock);
    platform.clock = clock_.get();
    boxes_ = std::make_unique<TellingBoxes>(*platform.boxes, *this);
    platform.boxes = boxes_.get();
    diagnostics_ = std::make_unique<TellingDiagnostics>(*platform.diagnostics, *this, platform);
    platform.diagnostics = diagnostics_.get();
}

void DapSession::Attach(Engine& engine) {
    Machine& m = engine.machine;
    machine_ = &m;
    engine.AttachDebugger(this);
    // The listener captures `this`, which is why the destructor calls Detach: the machine must not
    // keep a listener into a session that is gone.
    m.errorListener = [this](Machine& mm, ErrorCode code, std::string_view text) {
        OnError(mm, code, text);
    };
}

// ---- Messages ----

void DapSession::Send(Json message) {
    // With no client the message is dropped without an error, so callers need not check first. No
    // sequence number is used up by it.
    if (detached_) return;
    message.Set("seq", Json(++seq_));
    std::string body = message.Dump();
    // The length counts the bytes of the UTF-8 body, not its characters, and leaves out the
    // header: a body of 119 bytes follows "Content-Length: 119" and an empty line.
    std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    // A failed write counts as the client having gone. Setting the flag also ends the loops in
    // Hold, Serve and Finish, which test it.
    if (!channel_->Write(framed)) detached_ = true;
}

void DapSession::Respond(const Json& request, Json body) {
    Json r = Json::Object();
    r.Set("type", "response");
    r.Set("request_seq", Json(request.Int("seq")));
    r.Set("success", true);
    r.Set("command", request.Str("command"));
    r.Set("body", std::move(body));
    Send(std::move(r));
}

// Takes the number and command apart from any request, since a message that could not be parsed
// has neither: Serve then passes 0 and an empty command.
void DapSession::RespondError(int64_t requestSeq, const std::string& command,
                              const std::string& message) {
    Json r = Json::Object();
    r.Set("type", "response");
    r.Set("request_seq", Json(requestSeq));
    r.Set("success", false);
    r.Set("command", command);
    r.Set("message", message);
    Json error = Json::Object();
    error.Set("id", 1);
    error.Set("format", message);
    Json body = Json::Object();
    body.Set("error", std::move(error));
    r.Set("body", std::move(body));
    Send(std::move(r));
}

void DapSession::Event(const std::string& name, Json body) {
    Json e = Json::Object();
    e.Set("type", "event");
    e.Set("event", name);
    e.Set("body", std::move(body));
    Send(std::move(e));
}

void DapSession::Output(const std::string& category, const std::string& text) {
    Json body = Json::Object();
    body.Set("category", category);
    body.Set("output", text);
    Event("output", std::move(body));
}

void DapSession::TellBox(std::string_view caption, std::string_view text, int codepage) {
    Output("console", "[" + ToUtf8(caption, codepage) + "] " + ToUtf8(text, codepage) + "\n");
}

void DapSession::TellTrace(const std::string& line) {
    Output("console", line + "\n");
}

// Never waits longer than one read of timeoutMs; 0 just looks. After a read that is not Closed the
// reader is drained even if no bytes came.
void DapSession::Serve(Machine& m, int timeoutMs) {
    if (detached_) return;
    std::string bytes;
    DebugChannel::ReadResult r = channel_->Read(bytes, timeoutMs);
    if (r == DebugChannel::ReadResult::Closed) {
        // The client went without a word: the game runs on by itself.
        Detach(m, false);
        return;
    }
    reader_.Feed(bytes);
    // One read may bring several messages or part of one. Whole ones are handled in order, and an
    // unfinished one waits in reader_ for the next read.
    for (;;) {
        DapReader::Item item = reader_.Next();
        if (item.kind == DapReader::Item::Kind::None) break;
        if (item.kind == DapReader::Item::Kind::Fault) {
            RespondError(0, "", "malformed message: " + item.fault);
            continue;
        }
        Handle(m, item.message);
        // After a disconnect the messages behind it are not answered; WelcomeNextClient replaces
        // the reader, so they never reach the next client.
        if (detached_) break;
    }
}

// ---- Requests ----

const DapSession::Route DapSession::kRoutes[] = {
    {"initialize", &DapSession::Initialize, true},
    {"launch", &DapSession::LaunchRequest, true},
    {"attach", &DapSession::AttachRequest, true},
    {"disconnect", &DapSession::Disconnect, true},
    {"configurationDone", &DapSession::ConfigurationDone, false},
    {"setBreakpoints", &DapSession::SetBreakpoints, false},
    {"setInstructionBreakpoints", &DapSession::SetInstructionBreakpoints, false},
    {"setFunctionBreakpoints", &DapSession::SetFunctionBreakpoints, false},
    {"setExceptionBreakpoints", &DapSession::SetExceptionBreakpoints, false},
    {"threads", &DapSession::Threads, false},
    {"stackTrace", &DapSession::StackTrace, false},
    {"scopes", &DapSession::Scopes, false},
    {"variables", &DapSession::Variables, false},
    {"setVariable", &DapSession::SetVariable, false},
    {"evaluate", &DapSession::Evaluate, false},
    {"continue", &DapSession::Continue, false},
    {"next", &DapSession::Next, false},
    {"stepIn", &DapSession::StepIn, false},
    {"stepOut", &DapSession::StepOut, false},
    {"pause", &DapSession::Pause, false},
    {"terminate", &DapSession::Terminate, false},
    {"disassemble", &DapSession::Disassemble, false},
    {"loadedSources", &DapSession::LoadedSources, false},
    {"source", &DapSession::Source, false},
};

// Checks go from the message's shape to its command to the client's admission, and the first that
// fails sends the one error response. No handler runs before all have passed.
void DapSession::Handle(Machine& m, const Json& request) {
    int64_t seq = request.Int("seq", 0);
    std::string command = request.Str("command");
    if (request.Str("type") != "request" || command.empty() || !request["seq"].IsNumber()) {
        RespondError(seq, command,
                     "a request needs \"type\":\"request\", a \"seq\" number and a \"command\"");
        return;
    }
    const Json& args = request["arguments"];
    // Null arguments pass, so handlers must cope with args that is not an object.
    if (args.kind() != Json::Kind::Null && !args.IsObject()) {
        RespondError(seq, command, "arguments must be an object");
        return;
    }
    const Route* route = nullptr;
    for (const Route& r : kRoutes)
        if (command == r.command) route = &r;
    if (!route) {
        RespondError(seq, command, "unknown request " + command);
        return;
    }
    if (!admitted_ && !route->beforeAdmission) {
        RespondError(seq, command, "this port wants the token in launch or attach first");
        return;
    }
    std::string error;
    // Handlers queue here what must come after their response. Clearing first keeps actions left
    // from an earlier request from running under this one.
    afterResponse_.clear();
    Json body = (this->*route->handler)(m, args, error);
    // An empty `error` is the sign of success. When a handler sets it, the body it returned is
    // dropped.
    if (!error.empty()) {
        RespondError(seq, command, error);
    } else {
        Respond(request, std::move(body));
    }
    // The list is moved out before it runs, so an action that adds to afterResponse_ cannot upset
    // the loop. Queued actions run after an error response too.
    std::vector<void (DapSession::*)(Machine&)> after = std::move(afterResponse_);
    afterResponse_.clear();
    for (auto action : after) (this->*action)(m);
}

// Sets up the step and returns; the game moves on later, when Hold sees resume_. With `over`, the
// `kind` passed in is replaced by one chosen from the command at the task's position.
Json DapSession::Step(Machine& m, const Json& args, StepKind kind, bool over, std::string& error) {
    if (phase_ != Phase::Stopped) {
        error = "the game is running: pause it first";
        return {};
    }
    int task = TaskOfThread(m, args, error);
    if (task < 0) return {};
    const TaskRecord& t = m.tasks[size_t(task)];
    DebugStops& d = m.debugStops;
    if (over) {
        // Over a call: until the task is back at this depth. Anything else
        // (loops included) stops at the task's very next command.
        const uint8_t* data = m.BlockData(t.block);
        DataBlock* b = m.Block(t.block);
        // Both bytes of the opcode must lie inside the block before they are read, and a null
        // `data` stops the test before `b` is used. The low byte comes first: 34 12 in hex gives
        // opcode 0x1234. A position outside the block counts as no call.
        bool call = data && RangeInside(t.offset, 2, b->Size()) &&
                    IsCall(uint16_t(data[t.offset] | data[t.offset + 1] << 8));
        kind = call ? StepKind::Over : StepKind::In;
    }
    d.step = kind;
    d.stepTask = task;
    d.stepDepth = t.depth;
    // With singleThread the other active tasks are held during the step: activeMask 1011 in binary
    // and task 1 give 1001. Otherwise the mask is 0 and no task is held.
    d.holdMask = args.Flag("singleThread") ? (m.activeMask & ~(1u << task)) : 0;
    d.Rearm();
    // A copy for BreakpointStops, which puts the step back when a breakpoint on the way turns out
    // not to stop.
    stepWanted_ = {d.step, task, d.stepDepth, d.holdMask};
    // Hold tests this after Serve returns, so the response to the step is sent before the game
    // runs on.
    resume_ = true;
    return Json::Object();
}

Json DapSession::Next(Machine& m, const Json& args, std::string& error) {
    return Step(m, args, StepKind::In, true, error);
}

Json DapSession::StepIn(Machine& m, const Json& args, std::string& error) {
    return Step(m, args, StepKind::In, false, error);
}

Json DapSession::StepOut(Machine& m, const Json& args, std::string& error) {
    return Step(m, args, StepKind::Out, false, error);
}

// The stops go first, so that the game cannot halt with nobody left to resume it. The machine
// keeps its listener and stop handler, ready for a next client.
void DapSession::Detach(Machine& m, bool terminate) {
    ClearStops(m);
    detached_ = true;
    if (terminate) {
        quit_ = true;
        App(m).quitPosted = true;
    }
    // A port or socket takes the next client; this one is shown out.
    channel_->DropClient();
}

// Empties both the session's breakpoint lists with their rules and the machine's own copy; leaving
// either would let old stops come back. Setting resume_ at the end releases a running Hold.
void DapSession::ClearStops(Machine& m) {
    sourceBreakpoints_.clear();
    instructionBreakpoints_.clear();
    functionBreakpoints_.clear();
    rules_.clear();
    DebugStops& d = m.debugStops;
    d.breakpoints.clear();
    d.step = StepKind::None;
    d.stepTask = -1;
    d.pause = false;
    d.holdMask = 0;
    d.Rearm();
    stepWanted_ = {};
    pauseWanted_ = false;
    resume_ = true;
}

void DapSession::EndGame(Machine& m) {
    // No further stop; the client stays to hear the game end.
    ClearStops(m);
    // Unlike Detach with terminate, detached_ stays false, so Finish can still send exited and
    // terminated. ending_ keeps Hold from stopping the game again on its way out.
    quit_ = true;
    App(m).quitPosted = true;
    ending_ = true;
}

bool DapSession::WelcomeNextClient(int timeoutMs) {
    if (!channel_->TakesClients() || quit_ || !channel_->NextClient(timeoutMs)) return false;
    // A fresh session: the new client asks for everything it wants to know.
    detached_ = false;
    // A new reader drops any half message of the last client, and the token must be shown again.
    // phase_ is left alone: a client that joins while the game runs finds it running. seq_ goes on
    // counting.
    reader_ = DapReader();
    admitted_ = token_.empty();
    reportedThreads_ = 0;
    lineBase_ = columnBase_ = 1;
    launched_ = false;
    return true;
}

// ---- The session's phases ----

bool DapSession::AwaitConfiguration(Engine& engine) {
    Machine& m = engine.machine;
    if (channel_->TakesClients()) detached_ = true;  // until the first client comes
    while (phase_ == Phase::Configuring && !quit_) {
        if (StopSignalled()) return false;
        if (detached_) {
            // A port or socket waits for a client before the game begins,
            // one after another until one has configured it.
            if (!WelcomeNextClient(kSignalPollMs) && !channel_->TakesClients()) break;
            continue;
        }
        Serve(m, kSignalPollMs);
    }
    // Also reached when a standard-I/O client went before configuring: the game then starts
    // without a debugger, and the result depends on quit_ alone.
    phase_ = Phase::Running;
    return !quit_;
}

// Uses timeouts of 0 so that a frame is not delayed. A client welcomed here is served in the same
// call.
void DapSession::AfterFrame(Engine& engine) {
    Machine& m = engine.machine;
    if (detached_) {
        WelcomeNextClient(0);
        if (detached_) return;
    }
    Serve(m, 0);
    if (detached_) return;
    ThreadEvents(m);
    if (pauseWanted_) {
        // No task ran a command this frame to stop at: stop between frames.
        m.debugStops.pause = false;
        m.debugStops.Rearm();
        pauseWanted_ = false;
        int first = 0;
        while (first < kTaskCount && (m.activeMask & (1u << first)) == 0) ++first;
        Json body = Json::Object();
        body.Set("reason", "pause");
        // Names the first active task: activeMask 100 in binary gives index 2 and thread 3. With
        // no task active the search runs to kTaskCount and thread 1 is named.
        body.Set("threadId", first < kTaskCount ? first + 1 : 1);
        body.Set("allThreadsStopped", true);
        Hold(m, std::move(body));
    }
}

void DapSession::HoldStopped(Machine& m) {
    DebugStops& d = m.debugStops;
    Json body = Json::Object();
    body.Set("reason", StopReasonName(d.reason));
    body.Set("threadId", d.stoppedTask + 1);
    body.Set("description", TaskTitle(m, d.stoppedTask));
    body.Set("allThreadsStopped", true);
    // BreakpointStops may rewrite the reason in `body` to "step" or "pause". It also reads the
    // wanted step and pause, so they are cleared after it, once the stop is certain.
    if (d.reason == StopReason::Breakpoint && !BreakpointStops(m, body)) return;
    pauseWanted_ = false;
    stepWanted_ = {};
    Hold(m, std::move(body));
}

bool DapSession::BreakpointStops(Machine& m, Json& stopped) {
    DebugStops& d = m.debugStops;
    const TaskRecord& task = m.tasks[d.stoppedTask];
    Json ids = Json::Array();
    bool any = false;
    // Several breakpoints may share this place. The loop does not end at the first that stops, so
    // each counts its own hit, writes its own log line and adds its own id.
    for (const CodeBreakpoint& b : d.breakpoints) {
        if (b.offset != task.offset) continue;
        // A breakpoint names either a fixed slot or an archive entry. The second kind matches
        // whichever slot holds that entry now, and the slot number is checked before it indexes
        // blockOrigins.
        bool here = b.slot >= 0 ? b.slot == task.block
                                : task.block < kBlockSlotCount && b.entry >= 0 &&
                                      m.blockOrigins[task.block].entry == b.entry &&
                                      m.blockOrigins[task.block].archive == b.archive;
        if (!here) continue;
        auto rule = rules_.find(b.id);
        if (rule == rules_.end()) {
            ids.Push(b.id);
            any = true;
            continue;
        }
        BreakpointRule& r = rule->second;
        VariableLookup lookup = [&](char kind, int index) {
            return ReadVariable(m, d.stoppedTask, kind, index);
        };
        // The condition comes before the count: a pass where it is false is no hit. If it holds on
        // the 2nd and 5th pass, hits is 2 at the 5th, and that is what hitCondition weighs.
        if (r.condition && !r.condition->Holds(lookup)) continue;
        ++r.hits;
        if (r.hitCondition && !r.hitCondition->Stops(r.hits)) continue;
        if (r.logMessage) {
            // A logpoint tells and lets the game go on.
            Output("console", r.logMessage->Format(lookup) + "\n");
            continue;
        }
        ids.Push(b.id);
        any = true;
    }
    if (any) {
        stopped.Set("hitBreakpointIds", std::move(ids));
        return true;
    }
    // No breakpoint here stops: a step or a pause that was under way goes on
    // (the interpreter dropped it when it stopped), or stops here if this is
    // where it ends.
    const StepWanted s = stepWanted_;
    if (s.kind != StepKind::None) {
        // Only the stepping task can end its step. A step over begun at depth 2 is done at depth 2
        // or 1 but not at 3; a step out from 2 is done at 1; a step in is done at once.
        bool done =
            s.task == d.stoppedTask &&
            (s.kind == StepKind::In || (s.kind == StepKind::Over && task.depth <= s.depth) ||
             (s.kind == StepKind::Out && task.depth < s.depth));
        if (done) {
            stopped.Set("reason", "step");
            return true;
        }
        d.step = s.kind;
        d.stepTask = s.task;
        d.stepDepth = s.depth;
        d.holdMask = s.holdMask;
    }
    // Tested after the step, so when both end here the client is told "step".
    if (pauseWanted_) {
        stopped.Set("reason", "pause");
        return true;
    }
    d.Rearm();
    return false;
}

void DapSession::OnError(Machine& m, ErrorCode, std::string_view text) {
    std::string utf8 = ToUtf8(text, texts::kEngineCodepage);
    // Sent before the test below, so a client still hears of errors while the game is ending,
    // though they no longer stop it.
    Output("stderr", utf8 + "\n");
    if (detached_ || ending_) return;
    Json body = Json::Object();
    body.Set("reason", "exception");
    body.Set("threadId", m.currentIndex + 1);
    body.Set("description", utf8);
    body.Set("text", utf8);
    body.Set("allThreadsStopped", true);
    // The listener does not return until the client resumes or goes, so the machine stays inside
    // the failing command meanwhile.
    Hold(m, std::move(body));
}

// Blocks its caller until resume_ or detached_ is set. Clock, sound and input count are all put
// back on the single way out below the loop.
void DapSession::Hold(Machine& m, Json stopped) {
    if (detached_ || ending_) return;
    phase_ = Phase::Stopped;
    clock_->Hold();
    host_.HoldSound(true);
    // Keys and clicks while stopped are the debugger's, not the game's.
    uint32_t input = m.window.inputEvents;
    // Tasks that started or ended since the last report are told first, so the client knows the
    // thread the stopped event names.
    ThreadEvents(m);
    Event("stopped", std::move(stopped));
    // Cleared just before the loop: a flag left from a request served while the game ran would
    // otherwise end the hold at once.
    resume_ = false;
    while (!resume_ && !detached_) {
        Serve(m, kStoppedPollMs);
        if (resume_ || detached_) break;
        host_.WhileStopped(m);
        // EndGame sets resume_ through ClearStops, so this ends the loop as a request would.
        if (App(m).quitPosted || m.platform.loop->QuitRequested() || StopSignalled()) {
            // The player closed the window (or a signal asked the run to
            // stop): the game ends as it would.
            EndGame(m);
        }
    }
    m.window.inputEvents = input;
    host_.HoldSound(false);
    clock_->Release();
    // A phase changed by a handler during the hold is kept; only Stopped turns back into Running.
    if (phase_ == Phase::Stopped) phase_ = Phase::Running;
}

void DapSession::Finish(Engine& engine, int exitCode) {
    Machine& m = engine.machine;
    phase_ = Phase::Ended;
    if (detached_) return;
    ThreadEvents(m);
    Json body = Json::Object();
    body.Set("exitCode", exitCode);
    Event("exited", std::move(body));
    Event("terminated");
    // The client answers with disconnect; one that stays silent is not waited for long.
    while (!detached_) {
        std::string bytes;
        DebugChannel::ReadResult r = channel_->Read(bytes, kFarewellMs);
        // A timeout or a closed channel ends the wait. The time starts afresh with each read, so a
        // client that keeps sending is still answered.
        if (r != DebugChannel::ReadResult::Data) break;
        reader_.Feed(bytes);
        for (;;) {
            DapReader::Item item = reader_.Next();
            if (item.kind == DapReader::Item::Kind::None) break;
            if (item.kind == DapReader::Item::Kind::Fault) {
                RespondError(0, "", "malformed message: " + item.fault);
                continue;
            }
            const Json& request = item.message;
            // Requests no longer go through Handle, as its handlers would act on a game that is
            // over. The two that say goodbye get a success and end both loops; others get an
            // error, so the client is not left waiting.
            std::string command = request.Str("command");
            if (command == "disconnect" || command == "terminate") {
                Respond(request);
                detached_ = true;
                break;
            }
            RespondError(request.Int("seq", 0), command, "the game has ended");
        }
    }
}
