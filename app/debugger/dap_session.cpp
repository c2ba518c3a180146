#include "app/debugger/dap_session.h"

#include "app/debugger/dap_scopes.h"
#include "engine/app_state.h"
#include "platform/shared/codepage.h"
#include "vm/command_table.h"
#include "vm/engine_texts.h"
#include "vm/machine.h"

namespace {

// How long the end of a session waits for the client's disconnect.
constexpr int kFarewellMs = 3000;
// How often a stopped machine repaints the window while no request comes.
constexpr int kStoppedPollMs = 15;
// Frame ids: task * kFrameStride + level + 1 (a task has at most 9 frames).
constexpr int kFrameStride = 16;
// Variables references: scope * kScopeStride + task + 1.
constexpr int kScopeStride = 64;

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
    void Say(std::string_view line) override { inner_.Say(line); }
    void Fact(std::string_view line) override { inner_.Fact(line); }
    bool Tracing() const override { return inner_.Tracing(); }
    void Trace(std::string_view line) override {
        inner_.Trace(line);
        session_.TellTrace(ToUtf8(line, platform_.codepage));
    }

private:
    Diagnostics& inner_;
    DapSession& session_;
    const Platform& platform_;  // its code page is the game's once start-up has found it
};

// A step over a call runs the whole call: the table says which commands call.
bool IsCall(uint16_t opcode) {
    const CommandInfo* info = FindCommand(opcode);
    return info != nullptr && info->flow == CommandFlow::CALLS;
}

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

// The answer for one breakpoint: verified with its id, or refused with why.
Json VerifiedBreakpoint(int id) {
    Json out = Json::Object();
    out.Set("id", id);
    out.Set("verified", true);
    return out;
}

Json RefusedBreakpoint(const char* why) {
    Json out = Json::Object();
    out.Set("verified", false);
    out.Set("message", why);
    return out;
}

Json BreakpointsBody(Json list) {
    Json body = Json::Object();
    body.Set("breakpoints", std::move(list));
    return body;
}

}  // namespace

DapSession::DapSession(std::unique_ptr<DebugChannel> channel, DebugHost& host)
    : channel_(std::move(channel)), host_(host) {}

DapSession::~DapSession() {
    Detach();
}

void DapSession::Detach() {
    if (machine_) {
        machine_->errorListener = nullptr;
        App(*machine_).stopHandler = nullptr;
    }
    machine_ = nullptr;
}

bool DapSession::LoadProject(const std::string& dir, const std::string& scriptArchive, int codepage,
                             std::string& error) {
    scriptArchive_ = scriptArchive;
    return sources_.Load(dir, codepage, error);
}

void DapSession::WrapPlatform(Platform& platform) {
    clock_ = std::make_unique<HeldClock>(*platform.clock);
    platform.clock = clock_.get();
    boxes_ = std::make_unique<TellingBoxes>(*platform.boxes, *this);
    platform.boxes = boxes_.get();
    diagnostics_ = std::make_unique<TellingDiagnostics>(*platform.diagnostics, *this, platform);
    platform.diagnostics = diagnostics_.get();
}

void DapSession::Attach(Machine& m) {
    machine_ = &m;
    App(m).stopHandler = this;
    m.errorListener = [this](Machine& mm, ErrorCode code, std::string_view text) {
        OnError(mm, code, text);
    };
}

// ---- Messages ----

void DapSession::Send(Json message) {
    if (detached_) return;
    message.Set("seq", Json(++seq_));
    std::string body = message.Dump();
    std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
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
    for (;;) {
        DapReader::Item item = reader_.Next();
        if (item.kind == DapReader::Item::Kind::None) break;
        if (item.kind == DapReader::Item::Kind::Fault) {
            RespondError(0, "", "malformed message: " + item.fault);
            continue;
        }
        Handle(m, item.message);
        if (detached_) break;
    }
}

// ---- Threads, frames, breakpoints ----

void DapSession::ThreadEvents(Machine& m) {
    uint32_t now = m.activeMask;
    uint32_t changed = now ^ reportedThreads_;
    for (int i = 0; i < kTaskCount; ++i) {
        if ((changed & (1u << i)) == 0) continue;
        Json body = Json::Object();
        body.Set("reason", (now & (1u << i)) ? "started" : "exited");
        body.Set("threadId", i + 1);
        Event("thread", std::move(body));
    }
    reportedThreads_ = now;
}

int DapSession::EntryInSlot(Machine& m, int block) {
    if (!sources_.Loaded() || block < 0 || block >= kBlockSlotCount) return -1;
    const auto& o = m.blockOrigins[size_t(block)];
    if (o.entry < 0 || size_t(o.entry) >= sources_.EntryCount()) return -1;
    return o.archive == scriptArchive_ ? o.entry : -1;
}

Json DapSession::SourceOf(int entry) {
    Json source = Json::Object();
    source.Set("name", sources_.FileName(entry));
    source.Set("path", sources_.FilePath(entry));
    return source;
}

Json DapSession::Frame(Machine& m, int task, int level, int block, uint32_t offset) {
    Json f = Json::Object();
    f.Set("id", task * kFrameStride + level + 1);
    std::string reference = InstructionReference(block, offset);
    std::string name = reference;
    int entry = EntryInSlot(m, block);
    int line = 0;
    if (entry >= 0) {
        std::string place = sources_.PlaceOf(entry, offset);
        name =
            sources_.FileName(entry) + (place.empty() ? "" : " " + place) + " (" + reference + ")";
        line = sources_.LineOf(entry, offset);
        if (line > 0) f.Set("source", SourceOf(entry));
    }
    f.Set("name", name);
    f.Set("line", line);
    f.Set("column", line > 0 ? 1 : 0);
    f.Set("instructionPointerReference", reference);
    return f;
}

void DapSession::RebuildBreakpoints(Machine& m) {
    DebugStops& d = m.debugStops;
    d.breakpoints.clear();
    for (const SourceBreakpoints& s : sourceBreakpoints_)
        d.breakpoints.insert(d.breakpoints.end(), s.points.begin(), s.points.end());
    d.breakpoints.insert(d.breakpoints.end(), instructionBreakpoints_.begin(),
                         instructionBreakpoints_.end());
    d.breakpoints.insert(d.breakpoints.end(), functionBreakpoints_.begin(),
                         functionBreakpoints_.end());
    d.Rearm();
}

Json DapSession::SetBreakpoints(const Json& args, std::string& error) {
    std::string path = args["source"].Str("path");
    if (path.empty()) path = args["source"].Str("name");
    int entry = sources_.Loaded() ? sources_.EntryOfFile(path) : -1;
    std::vector<CodeBreakpoint> points;
    Json list = Json::Array();
    const Json& wanted = args["breakpoints"];
    if (!wanted.IsArray() && wanted.kind() != Json::Kind::Null) {
        error = "breakpoints must be an array";
        return {};
    }
    for (const Json& b : wanted.Items()) {
        Json out;
        int64_t line = b.Int("line", -1);
        std::optional<std::pair<uint32_t, int>> at;
        if (entry >= 0 && line > 0) at = sources_.CommandAtLine(entry, int(line));
        if (at) {
            CodeBreakpoint p;
            p.id = nextBreakpointId_++;
            p.archive = scriptArchive_;
            p.entry = entry;
            p.offset = at->first;
            points.push_back(p);
            out = VerifiedBreakpoint(p.id);
            out.Set("line", at->second);
            out.Set("source", SourceOf(entry));
            out.Set("instructionReference",
                    "entry" + std::to_string(entry) + ":" + std::to_string(p.offset));
        } else {
            out = RefusedBreakpoint(!sources_.Loaded() ? "no --source-project was given"
                                    : entry < 0        ? "not a file of the source project"
                                                       : "no command at or after this line");
            if (line > 0) out.Set("line", Json(line));
        }
        list.Push(std::move(out));
    }
    std::erase_if(sourceBreakpoints_, [&](const SourceBreakpoints& s) { return s.entry == entry; });
    if (entry >= 0) sourceBreakpoints_.push_back({entry, std::move(points)});
    return BreakpointsBody(std::move(list));
}

Json DapSession::SetInstructionBreakpoints(const Json& args) {
    instructionBreakpoints_.clear();
    Json list = Json::Array();
    for (const Json& b : args["breakpoints"].Items()) {
        Json out;
        std::optional<std::pair<int, uint32_t>> at =
            ParseInstructionReference(b.Str("instructionReference"));
        int64_t extra = b.Int("offset", 0);
        if (at && int64_t(at->second) + extra >= 0 && int64_t(at->second) + extra <= 0xFFFFFFFFll) {
            CodeBreakpoint p;
            p.id = nextBreakpointId_++;
            p.slot = at->first;
            p.offset = uint32_t(int64_t(at->second) + extra);
            instructionBreakpoints_.push_back(p);
            out = VerifiedBreakpoint(p.id);
            out.Set("instructionReference", InstructionReference(p.slot, p.offset));
        } else {
            out = RefusedBreakpoint("an instruction reference is BLOCK:OFFSET, block slot 0-9");
        }
        list.Push(std::move(out));
    }
    return BreakpointsBody(std::move(list));
}

Json DapSession::SetFunctionBreakpoints(const Json& args) {
    functionBreakpoints_.clear();
    Json list = Json::Array();
    for (const Json& b : args["breakpoints"].Items()) {
        Json out;
        std::optional<std::pair<int, uint32_t>> at;
        if (sources_.Loaded()) at = sources_.Label(b.Str("name"));
        if (at) {
            CodeBreakpoint p;
            p.id = nextBreakpointId_++;
            p.archive = scriptArchive_;
            p.entry = at->first;
            p.offset = at->second;
            functionBreakpoints_.push_back(p);
            out = VerifiedBreakpoint(p.id);
            int line = sources_.LineOf(at->first, at->second);
            if (line > 0) {
                out.Set("line", line);
                out.Set("source", SourceOf(at->first));
            }
        } else {
            out = RefusedBreakpoint(sources_.Loaded() ? "no such label in the source project"
                                                      : "labels need --source-project");
        }
        list.Push(std::move(out));
    }
    return BreakpointsBody(std::move(list));
}

Json DapSession::Threads(Machine& m) {
    Json list = Json::Array();
    for (int i = 0; i < kTaskCount; ++i) {
        if ((m.activeMask & (1u << i)) == 0) continue;
        Json t = Json::Object();
        t.Set("id", i + 1);
        t.Set("name", TaskTitle(m, i));
        list.Push(std::move(t));
    }
    Json body = Json::Object();
    body.Set("threads", std::move(list));
    return body;
}

int DapSession::TaskOfThread(Machine& m, const Json& args, std::string& error, bool mustBeActive) {
    int64_t id = args.Int("threadId", -1);
    if (id < 1 || id > kTaskCount) {
        error = "threadId must be a task index + 1 (1-32)";
        return -1;
    }
    if (mustBeActive && (m.activeMask & (1u << (id - 1))) == 0) {
        error = "task " + std::to_string(id - 1) + " is not active";
        return -1;
    }
    return int(id - 1);
}

Json DapSession::StackTrace(Machine& m, const Json& args, std::string& error) {
    int task = TaskOfThread(m, args, error, false);
    if (task < 0) return {};
    const TaskRecord& t = m.tasks[size_t(task)];
    std::vector<Json> frames;
    frames.push_back(Frame(m, task, 0, t.block, t.offset));
    for (int level = 1; level <= t.depth && level <= kStackDepth; ++level) {
        int at = t.depth - level;
        frames.push_back(
            Frame(m, task, level, t.savedBlock[size_t(at)], t.savedOffset[size_t(at)]));
    }
    int64_t start = std::max<int64_t>(0, args.Int("startFrame", 0));
    int64_t levels = args.Int("levels", 0);
    Json list = Json::Array();
    for (int64_t i = start; i < int64_t(frames.size()) && (levels <= 0 || i < start + levels); ++i)
        list.Push(std::move(frames[size_t(i)]));
    Json body = Json::Object();
    body.Set("stackFrames", std::move(list));
    body.Set("totalFrames", int(frames.size()));
    return body;
}

Json DapSession::Scopes(Machine&, const Json& args, std::string& error) {
    int64_t frame = args.Int("frameId", -1);
    if (frame < 1 || frame > kTaskCount * kFrameStride) {
        error = "no frame " + std::to_string(frame);
        return {};
    }
    int task = int((frame - 1) / kFrameStride);
    Json list = Json::Array();
    for (int k = 1; k <= kScopeCount; ++k) {
        Json s = Json::Object();
        s.Set("name", ScopeName(ScopeKind(k)));
        s.Set("variablesReference", k * kScopeStride + task + 1);
        s.Set("expensive", false);
        if (k == int(ScopeKind::Globals) || k == int(ScopeKind::Strings))
            s.Set("presentationHint", "globals");
        if (k == int(ScopeKind::TaskVariables)) s.Set("presentationHint", "locals");
        list.Push(std::move(s));
    }
    Json body = Json::Object();
    body.Set("scopes", std::move(list));
    return body;
}

namespace {

bool DecodeReference(int64_t ref, ScopeKind& kind, int& task) {
    if (ref < kScopeStride + 1) return false;
    int64_t k = ref / kScopeStride, t = ref % kScopeStride - 1;
    if (k < 1 || k > kScopeCount || t < 0 || t >= kTaskCount) return false;
    kind = ScopeKind(k);
    task = int(t);
    return true;
}

}  // namespace

Json DapSession::Variables(Machine& m, const Json& args, std::string& error) {
    ScopeKind kind;
    int task;
    if (!DecodeReference(args.Int("variablesReference", 0), kind, task)) {
        error = "no such variablesReference";
        return {};
    }
    Json list = Json::Array();
    for (ScopeRow& row : ScopeRows(m, kind, task)) {
        Json v = Json::Object();
        v.Set("name", row.name);
        v.Set("value", row.value);
        v.Set("variablesReference", 0);
        if (!row.evaluateName.empty()) v.Set("evaluateName", row.evaluateName);
        list.Push(std::move(v));
    }
    Json body = Json::Object();
    body.Set("variables", std::move(list));
    return body;
}

Json DapSession::SetVariable(Machine& m, const Json& args, std::string& error) {
    ScopeKind kind;
    int task;
    if (!DecodeReference(args.Int("variablesReference", 0), kind, task)) {
        error = "no such variablesReference";
        return {};
    }
    std::optional<std::string> value =
        SetScopeRow(m, kind, task, args.Str("name"), args.Str("value"), error);
    if (!value) return {};
    Json body = Json::Object();
    body.Set("value", *value);
    body.Set("variablesReference", 0);
    return body;
}

Json DapSession::Evaluate(Machine& m, const Json& args, std::string& error) {
    int64_t frame = args.Int("frameId", 0);
    int task = frame >= 1 && frame <= kTaskCount * kFrameStride ? int((frame - 1) / kFrameStride)
                                                                : m.debugStops.stoppedTask;
    std::optional<std::string> value = EvaluateExpression(m, task, args.Str("expression"), error);
    if (!value) return {};
    Json body = Json::Object();
    body.Set("result", *value);
    body.Set("variablesReference", 0);
    return body;
}

bool DapSession::Step(Machine& m, const Json& args, const std::string& command,
                      std::string& error) {
    int task = TaskOfThread(m, args, error);
    if (task < 0) return false;
    const TaskRecord& t = m.tasks[size_t(task)];
    DebugStops& d = m.debugStops;
    StepKind kind = command == "stepOut" ? StepKind::Out : StepKind::In;
    if (command == "next") {
        // Over a call: until the task is back at this depth. Anything else
        // (loops included) stops at the task's very next command.
        const uint8_t* data = m.BlockData(t.block);
        DataBlock* b = m.Block(t.block);
        bool call = data && RangeInside(t.offset, 2, b->Size()) &&
                    IsCall(uint16_t(data[t.offset] | data[t.offset + 1] << 8));
        kind = call ? StepKind::Over : StepKind::In;
    }
    d.step = kind;
    d.stepTask = task;
    d.stepDepth = t.depth;
    d.holdMask = args.Flag("singleThread") ? (m.activeMask & ~(1u << task)) : 0;
    d.Rearm();
    return true;
}

// ---- Requests ----

void DapSession::Handle(Machine& m, const Json& request) {
    int64_t seq = request.Int("seq", 0);
    std::string command = request.Str("command");
    if (request.Str("type") != "request" || command.empty() || !request["seq"].IsNumber()) {
        RespondError(seq, command,
                     "a request needs \"type\":\"request\", a \"seq\" number and a \"command\"");
        return;
    }
    const Json& args = request["arguments"];
    if (args.kind() != Json::Kind::Null && !args.IsObject()) {
        RespondError(seq, command, "arguments must be an object");
        return;
    }
    std::string error;
    auto answer = [&](Json body) {
        if (error.empty())
            Respond(request, std::move(body));
        else
            RespondError(seq, command, error);
    };
    bool stopped = phase_ == Phase::Stopped;
    if (command == "initialize") {
        Json caps = Json::Object();
        caps.Set("supportsConfigurationDoneRequest", true);
        caps.Set("supportsSetVariable", true);
        caps.Set("supportsInstructionBreakpoints", true);
        caps.Set("supportsFunctionBreakpoints", true);
        caps.Set("supportsTerminateRequest", true);
        caps.Set("supportTerminateDebuggee", true);
        caps.Set("supportsEvaluateForHovers", true);
        Respond(request, std::move(caps));
        Event("initialized");
    } else if (command == "launch" || command == "attach") {
        launched_ = command == "launch";
        if (args.Flag("stopOnEntry")) {
            pauseWanted_ = true;
            m.debugStops.pause = true;
            m.debugStops.Rearm();
        }
        Respond(request);
    } else if (command == "configurationDone") {
        Respond(request);
        if (phase_ == Phase::Configuring) phase_ = Phase::Running;
    } else if (command == "setBreakpoints") {
        Json body = SetBreakpoints(args, error);
        RebuildBreakpoints(m);
        answer(std::move(body));
    } else if (command == "setInstructionBreakpoints") {
        Json body = SetInstructionBreakpoints(args);
        RebuildBreakpoints(m);
        answer(std::move(body));
    } else if (command == "setFunctionBreakpoints") {
        Json body = SetFunctionBreakpoints(args);
        RebuildBreakpoints(m);
        answer(std::move(body));
    } else if (command == "setExceptionBreakpoints") {
        // Script errors always stop, before their box.
        Respond(request);
    } else if (command == "threads") {
        Respond(request, Threads(m));
    } else if (command == "stackTrace") {
        answer(StackTrace(m, args, error));
    } else if (command == "scopes") {
        answer(Scopes(m, args, error));
    } else if (command == "variables") {
        answer(Variables(m, args, error));
    } else if (command == "setVariable") {
        answer(SetVariable(m, args, error));
    } else if (command == "evaluate") {
        answer(Evaluate(m, args, error));
    } else if (command == "continue") {
        Json body = Json::Object();
        body.Set("allThreadsContinued", true);
        Respond(request, std::move(body));
        if (stopped) resume_ = true;
    } else if (command == "next" || command == "stepIn" || command == "stepOut") {
        if (!stopped) {
            RespondError(seq, command, "the game is running: pause it first");
        } else if (Step(m, args, command, error)) {
            Respond(request);
            resume_ = true;
        } else {
            RespondError(seq, command, error);
        }
    } else if (command == "pause") {
        Respond(request);
        if (!stopped && phase_ == Phase::Running) {
            pauseWanted_ = true;
            m.debugStops.pause = true;
            m.debugStops.Rearm();
        }
    } else if (command == "disconnect") {
        bool terminate = args.Flag("terminateDebuggee", launched_);
        Respond(request);
        Detach(m, terminate);
    } else if (command == "terminate") {
        Respond(request);
        Detach(m, true);
    } else {
        RespondError(seq, command, "unknown request " + command);
    }
}

void DapSession::Detach(Machine& m, bool terminate) {
    detached_ = true;
    sourceBreakpoints_.clear();
    instructionBreakpoints_.clear();
    functionBreakpoints_.clear();
    DebugStops& d = m.debugStops;
    d.breakpoints.clear();
    d.step = StepKind::None;
    d.stepTask = -1;
    d.pause = false;
    d.holdMask = 0;
    d.Rearm();
    pauseWanted_ = false;
    resume_ = true;
    if (terminate) {
        quit_ = true;
        App(m).quitPosted = true;
    }
}

// ---- The session's phases ----

bool DapSession::AwaitConfiguration(Machine& m) {
    while (phase_ == Phase::Configuring && !detached_) Serve(m, -1);
    phase_ = Phase::Running;
    return !quit_;
}

void DapSession::AfterFrame(Machine& m) {
    if (detached_) return;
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
        body.Set("threadId", first < kTaskCount ? first + 1 : 1);
        body.Set("allThreadsStopped", true);
        Hold(m, std::move(body));
    }
}

void DapSession::HoldStopped(Machine& m) {
    DebugStops& d = m.debugStops;
    pauseWanted_ = false;
    Json body = Json::Object();
    body.Set("reason", StopReasonName(d.reason));
    body.Set("threadId", d.stoppedTask + 1);
    body.Set("description", TaskTitle(m, d.stoppedTask));
    body.Set("allThreadsStopped", true);
    if (d.reason == StopReason::Breakpoint) {
        Json ids = Json::Array();
        ids.Push(d.hitBreakpoint);
        body.Set("hitBreakpointIds", std::move(ids));
    }
    Hold(m, std::move(body));
}

void DapSession::OnError(Machine& m, ErrorCode, std::string_view text) {
    std::string utf8 = ToUtf8(text, texts::kEngineCodepage);
    Output("stderr", utf8 + "\n");
    if (detached_) return;
    Json body = Json::Object();
    body.Set("reason", "exception");
    body.Set("threadId", m.currentIndex + 1);
    body.Set("description", utf8);
    body.Set("text", utf8);
    body.Set("allThreadsStopped", true);
    Hold(m, std::move(body));
}

void DapSession::Hold(Machine& m, Json stopped) {
    if (detached_) return;
    phase_ = Phase::Stopped;
    clock_->Hold();
    host_.HoldSound(true);
    // Keys and clicks while stopped are the debugger's, not the game's.
    uint32_t input = m.window.inputEvents;
    ThreadEvents(m);
    Event("stopped", std::move(stopped));
    resume_ = false;
    while (!resume_ && !detached_) {
        Serve(m, kStoppedPollMs);
        if (resume_ || detached_) break;
        host_.WhileStopped(m);
        if (App(m).quitPosted || m.platform.loop->QuitRequested()) {
            // The player closed the window: the game ends as it would.
            Detach(m, false);
        }
    }
    m.window.inputEvents = input;
    host_.HoldSound(false);
    clock_->Release();
    if (phase_ == Phase::Stopped) phase_ = Phase::Running;
}

void DapSession::Finish(Machine& m, int exitCode) {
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
