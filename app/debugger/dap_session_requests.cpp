// The debug adapter's requests about the session, the threads and their
// frames, variables, the code (disassembly, sources) and the game's end.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/debugger/dap_scopes.h"
#include "app/debugger/dap_session.h"
#include "platform/shared/utf8_file.h"
#include "vm/machine.h"

namespace {

// Two strings of the same length, compared in a time that does not depend
// on where they first differ.
bool SameToken(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // A differing byte leaves at least one bit set in diff, and later bytes cannot clear it, so
    // the loop needs no early exit.
    for (size_t i = 0; i < a.size(); ++i) diff |= uint8_t(a[i] ^ b[i]);
    return diff == 0;
}

// Writes two digits per byte with single spaces between: the bytes 10 and 255 become "0A FF", and
// a length of 0 gives an empty string.
std::string HexBytes(const uint8_t* data, uint32_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (uint32_t i = 0; i < length; ++i) {
        if (i) out += ' ';
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 15];
    }
    return out;
}

// At most this many instructions in one disassemble answer.
constexpr int64_t kLargestDisassembly = 4096;

}  // namespace

void DapSession::SendInitialized(Machine&) {
    Event("initialized");
}

Json DapSession::Initialize(Machine&, const Json& args, std::string&) {
    // The bases apply to later requests: ClientLine, OwnLine and ClientColumn translate between
    // the client's numbering and the adapter's. A client that does not say counts from 1, as the
    // protocol's default has it.
    lineBase_ = args.Flag("linesStartAt1", true) ? 1 : 0;
    columnBase_ = args.Flag("columnsStartAt1", true) ? 1 : 0;
    Json caps = Json::Object();
    caps.Set("supportsConfigurationDoneRequest", true);
    caps.Set("supportsSetVariable", true);
    caps.Set("supportsInstructionBreakpoints", true);
    caps.Set("supportsFunctionBreakpoints", true);
    caps.Set("supportsConditionalBreakpoints", true);
    caps.Set("supportsHitConditionalBreakpoints", true);
    caps.Set("supportsLogPoints", true);
    caps.Set("supportsTerminateRequest", true);
    caps.Set("supportTerminateDebuggee", true);
    caps.Set("supportsEvaluateForHovers", true);
    caps.Set("supportsDisassembleRequest", true);
    caps.Set("supportsLoadedSourcesRequest", true);
    caps.Set("supportsSteppingGranularity", false);
    // Queued instead of sent here, because the protocol wants the initialized event after the
    // response that carries the capabilities.
    afterResponse_.push_back(&DapSession::SendInitialized);
    return caps;
}

Json DapSession::Start(Machine& m, const Json& args, bool launch, std::string& error) {
    // With an empty token_ there is nothing to check. Once a client is admitted, a further launch
    // or attach is not asked for the token again.
    if (!token_.empty() && !admitted_) {
        if (!SameToken(args.Str("token"), token_)) {
            error = args["token"].IsString()
                        ? "the token does not match the one this port printed"
                        : "this port wants a \"token\" in launch or attach (the engine printed it)";
            // Shown out: nothing else it sends is read.
            afterResponse_.push_back(&DapSession::DetachKeepingGame);
            return {};
        }
        admitted_ = true;
    }
    // Remembered for Disconnect, where it decides what happens to the game if the client does not
    // say.
    launched_ = launch;
    // Sets the same flags as Pause, but without its phase check: Pause does nothing unless the
    // phase is Running, and this request may come while the session is still configuring.
    if (args.Flag("stopOnEntry")) {
        pauseWanted_ = true;
        m.debugStops.pause = true;
        m.debugStops.Rearm();
    }
    return Json::Object();
}

Json DapSession::LaunchRequest(Machine& m, const Json& args, std::string& error) {
    return Start(m, args, true, error);
}

Json DapSession::AttachRequest(Machine& m, const Json& args, std::string& error) {
    return Start(m, args, false, error);
}

Json DapSession::ConfigurationDone(Machine&, const Json&, std::string&) {
    // Only the configuring phase moves on, so a repeated request cannot turn a stopped session
    // into a running one.
    if (phase_ == Phase::Configuring) phase_ = Phase::Running;
    return Json::Object();
}

Json DapSession::Continue(Machine&, const Json&, std::string&) {
    // This only leaves a request to resume; the phase is not changed here. When nothing is stopped
    // the flag stays as it is, and the answer is the same.
    if (phase_ == Phase::Stopped) resume_ = true;
    Json body = Json::Object();
    body.Set("allThreadsContinued", true);
    return body;
}

Json DapSession::Pause(Machine& m, const Json&, std::string&) {
    if (phase_ == Phase::Running) {
        pauseWanted_ = true;
        m.debugStops.pause = true;
        // Follows the change to debugStops, as it does in Start and RebuildBreakpoints; new code
        // that sets these fields should keep that order.
        m.debugStops.Rearm();
    }
    return Json::Object();
}

Json DapSession::Disconnect(Machine&, const Json& args, std::string&) {
    // Without an explicit wish, a launched game ends with the session and an attached one goes on.
    // Either way the work is queued, so the response can go out before the detach.
    bool terminate = args.Flag("terminateDebuggee", launched_);
    afterResponse_.push_back(terminate ? &DapSession::DetachEndingGame
                                       : &DapSession::DetachKeepingGame);
    return Json::Object();
}

Json DapSession::Terminate(Machine& m, const Json&, std::string&) {
    // The game ends; the client hears exited and terminated when it has.
    EndGame(m);
    return Json::Object();
}

// ---- Threads and frames ----

void DapSession::ThreadEvents(Machine& m) {
    uint32_t now = m.activeMask;
    // The exclusive or leaves just the tasks whose state differs from the last report. With 0b0011
    // reported and 0b0101 now, changed is 0b0110: thread 2 exited and thread 3 started, while
    // thread 1 gets no event.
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

// Gives the project entry whose code the slot holds, or -1 when the project cannot speak for it:
// none loaded, a mismatch, a slot out of range, or a block from another archive. Callers take -1
// as the sign to fall back on the listing.
int DapSession::EntryInSlot(Machine& m, int block) {
    if (!sources_.Loaded() || !projectMismatch_.empty() || block < 0 || block >= kBlockSlotCount)
        return -1;
    const auto& o = m.blockOrigins[size_t(block)];
    if (o.entry < 0 || size_t(o.entry) >= sources_.EntryCount()) return -1;
    return o.archive == scriptArchive_ ? o.entry : -1;
}

// The reverse of EntryInSlot, but it does not need a loaded project, so entry references work
// without one. If several slots hold the entry, the lowest wins.
int DapSession::SlotOfEntry(Machine& m, int entry) {
    for (int slot = 0; slot < kBlockSlotCount; ++slot) {
        const auto& o = m.blockOrigins[size_t(slot)];
        if (o.entry == entry && o.archive == scriptArchive_ && m.BlockData(uint8_t(slot)))
            return slot;
    }
    return -1;
}

Json DapSession::SourceOf(int entry) {
    Json source = Json::Object();
    source.Set("name", sources_.FileName(entry));
    source.Set("path", sources_.FilePath(entry));
    return source;
}

// The sourceReference is the slot plus one, because 0 means "no reference" in the protocol; Source
// subtracts the one again. Slot 0 is thus reference 1.
Json DapSession::ListingSourceOf(Machine& m, int slot) {
    Json source = Json::Object();
    source.Set("name", "block" + std::to_string(slot) + ".asm");
    // A listing made from the bytes in memory: the client asks for its text.
    source.Set("sourceReference", slot + 1);
    const auto& o = m.blockOrigins[size_t(slot)];
    std::string origin = "disassembled from memory";
    if (o.entry >= 0)
        origin += ", " + o.archive + " entry " + std::to_string(o.entry);
    else if (!o.file.empty())
        origin += ", " + o.file;
    source.Set("origin", origin);
    source.Set("presentationHint", "deemphasize");
    return source;
}

Json DapSession::Frame(Machine& m, int task, int level, int block, uint32_t offset) {
    Json f = Json::Object();
    // Packs task and level into one id that is never 0. Task 2 at level 3 becomes 2 * kFrameStride
    // + 4, and Scopes and Evaluate get the task back as (id - 1) / kFrameStride. This holds only
    // while levels stay below kFrameStride.
    f.Set("id", task * kFrameStride + level + 1);
    std::string reference = InstructionReference(block, offset);
    std::string name = reference;
    int entry = EntryInSlot(m, block);
    int line = 0;
    // A block with a project entry never falls back on its listing, even when the offset has no
    // source line; such a frame has a name and a reference but no source.
    if (entry >= 0) {
        std::string place = sources_.PlaceOf(entry, offset);
        name =
            sources_.FileName(entry) + (place.empty() ? "" : " " + place) + " (" + reference + ")";
        line = sources_.LineOf(entry, offset);
        if (line > 0) f.Set("source", SourceOf(entry));
    } else if (const ListingLine* l = listings_.Of(m, block).At(offset)) {
        // No project for this block: its listing stands in.
        line = l->line;
        f.Set("source", ListingSourceOf(m, block));
    }
    f.Set("name", name);
    f.Set("line", ClientLine(line));
    f.Set("column", ClientColumn(line > 0 ? 1 : 0));
    f.Set("instructionPointerReference", reference);
    return f;
}

Json DapSession::Threads(Machine& m, const Json&, std::string&) {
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

// Thread ids are task indexes plus one, so id 1 is task 0. On failure it returns -1 with error
// filled in, and callers must stop there. StackTrace passes false for mustBeActive, so it also
// answers for a task that is not active.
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
        // Saved positions are stacked with the newest last, so the walk goes backwards. At depth
        // 2, level 1 reads index 1 and level 2 reads index 0; level 0 is the task's current
        // position.
        int at = t.depth - level;
        frames.push_back(
            Frame(m, task, level, t.savedBlock[size_t(at)], t.savedOffset[size_t(at)]));
    }
    int64_t start = std::max<int64_t>(0, args.Int("startFrame", 0));
    int64_t levels = args.Int("levels", 0);
    Json list = Json::Array();
    // A levels value of 0 or less means all remaining frames. With five frames, startFrame 1 and
    // levels 2 give frames 1 and 2. Moving the frames out leaves the vector's size alone, so
    // totalFrames below is still 5.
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
    // Only the task is taken from the frame id. Every frame of a task therefore shows the same
    // scopes.
    int task = int((frame - 1) / kFrameStride);
    Json list = Json::Array();
    for (int k = 1; k <= kScopeCount; ++k) {
        Json s = Json::Object();
        s.Set("name", ScopeName(ScopeKind(k)));
        // DecodeReference undoes this packing, so the two must change together. The result is
        // never 0, which would tell the client that there is nothing to expand.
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

// Splits a reference made by Scopes into kind and task: 2 * stride + 6 gives kind 2 and task 5. A
// bare multiple of the stride gives task -1 and is refused, as are 0 and negative numbers. The
// stride must be larger than kTaskCount, or task + 1 would spill into the kind. The outputs are
// set only on success.
bool DecodeReference(int64_t ref, int stride, ScopeKind& kind, int& task) {
    if (ref < stride + 1) return false;
    int64_t k = ref / stride, t = ref % stride - 1;
    if (k < 1 || k > kScopeCount || t < 0 || t >= kTaskCount) return false;
    kind = ScopeKind(k);
    task = int(t);
    return true;
}

}  // namespace

Json DapSession::Variables(Machine& m, const Json& args, std::string& error) {
    ScopeKind kind;
    int task;
    if (!DecodeReference(args.Int("variablesReference", 0), kScopeStride, kind, task)) {
        error = "no such variablesReference";
        return {};
    }
    Json list = Json::Array();
    for (ScopeRow& row : ScopeRows(m, kind, task)) {
        Json v = Json::Object();
        v.Set("name", row.name);
        v.Set("value", row.value);
        // Zero marks a row without children, so the client does not ask to expand it.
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
    if (!DecodeReference(args.Int("variablesReference", 0), kScopeStride, kind, task)) {
        error = "no such variablesReference";
        return {};
    }
    // The answer carries the text SetScopeRow returns, not the text the client sent, and an empty
    // result means error has been filled in.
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
    // A missing or out-of-range frame id is not an error here; the expression is then evaluated
    // for the task that stopped.
    int task = frame >= 1 && frame <= kTaskCount * kFrameStride ? int((frame - 1) / kFrameStride)
                                                                : m.debugStops.stoppedTask;
    std::optional<std::string> value = EvaluateExpression(m, task, args.Str("expression"), error);
    if (!value) return {};
    Json body = Json::Object();
    body.Set("result", *value);
    body.Set("variablesReference", 0);
    return body;
}

// ---- The code ----

Json DapSession::Disassemble(Machine& m, const Json& args, std::string& error) {
    std::optional<CodeReference> at = ParseCodeReference(args.Str("memoryReference"));
    // A reference that names a slot is used directly, while one that names an entry is looked up
    // in the slots as they are now. Both failures end as -1, and the message below tells them
    // apart.
    int slot = !at ? -1 : at->slot >= 0 ? at->slot : SlotOfEntry(m, at->entry);
    if (!at || slot < 0) {
        error = at ? "entry " + std::to_string(at->entry) + " is in no block slot now"
                   : "memoryReference is BLOCK:OFFSET (an instruction reference)";
        return {};
    }
    int64_t count = args.Int("instructionCount", 0);
    // The limit keeps one request from building an answer of any length. A count of 0 is valid and
    // gives an empty list.
    if (count < 0 || count > kLargestDisassembly) {
        error = "instructionCount goes from 0 to " + std::to_string(kLargestDisassembly);
        return {};
    }
    const uint8_t* data = m.BlockData(uint8_t(slot));
    const Listing& listing = listings_.Of(m, slot);
    int64_t offset = int64_t(at->offset) + args.Int("offset", 0);
    // The byte offset is turned into a line index first, because instructionOffset counts
    // instructions, not bytes. The clamp keeps the cast to 32 bits from wrapping.
    int64_t first = listing.IndexOf(uint32_t(std::clamp<int64_t>(offset, 0, 0xFFFFFFFFll)));
    if (offset < 0) first = offset;  // before the block: one filler per byte short
    // From a byte offset of -3, an instructionOffset of 1 starts at -2. A count of 4 then gives
    // two fillers and the block's first two instructions.
    first += args.Int("instructionOffset", 0);
    int entry = EntryInSlot(m, slot);
    const int64_t size = int64_t(listing.lines.size());
    Json list = Json::Array();
    // Each index yields exactly one item, filler or real, because the protocol expects as many
    // instructions as were asked for.
    for (int64_t i = first; i < first + count; ++i) {
        Json ins = Json::Object();
        if (i < 0 || i >= size || !data) {
            // Outside the block: fillers the client shows as such.
            int64_t end =
                size > 0 ? int64_t(listing.lines.back().offset + listing.lines.back().length) : 0;
            // Every filler gets an address of its own. With 10 lines ending at offset 40, index 10
            // becomes 40 and index 11 becomes 41; before the block, the negative index itself is
            // used.
            int64_t fake = i < 0 ? i : end + (i - size);
            ins.Set("address", std::to_string(slot) + ":" + std::to_string(fake));
            ins.Set("instruction", "");
            ins.Set("presentationHint", "invalid");
            list.Push(std::move(ins));
            continue;
        }
        const ListingLine& l = listing.lines[size_t(i)];
        ins.Set("address", InstructionReference(slot, l.offset));
        // At most 32 bytes are shown, so a long line's bytes are cut while its text stays whole.
        // The filler branch above has already ruled out null data.
        ins.Set("instructionBytes", HexBytes(data + l.offset, std::min<uint32_t>(l.length, 32)));
        ins.Set("instruction", l.instruction);
        std::string symbol = l.label;
        if (entry >= 0) {
            // The project's own names for the place, and its line.
            std::string place = sources_.PlaceOf(entry, l.offset);
            // A place with a plus sign in it is not taken as a symbol; the listing's own label, if
            // there is one, stays.
            if (!place.empty() && place.find('+') == std::string::npos) symbol = place;
            if (int line = sources_.LineOf(entry, l.offset); line > 0) {
                ins.Set("location", SourceOf(entry));
                ins.Set("line", ClientLine(line));
            }
        } else {
            ins.Set("location", ListingSourceOf(m, slot));
            ins.Set("line", ClientLine(l.line));
        }
        if (!symbol.empty()) ins.Set("symbol", symbol);
        list.Push(std::move(ins));
    }
    Json body = Json::Object();
    body.Set("instructions", std::move(list));
    return body;
}

Json DapSession::LoadedSources(Machine& m, const Json&, std::string&) {
    Json list = Json::Array();
    // When the project is missing or does not match, EntryInSlot returns -1 for every slot, so the
    // loop below lists each loaded block.
    if (sources_.Loaded() && projectMismatch_.empty())
        for (size_t e = 0; e < sources_.EntryCount(); ++e) list.Push(SourceOf(int(e)));
    // Every loaded block no project file stands for: its listing.
    for (int slot = 0; slot < kBlockSlotCount; ++slot)
        if (m.BlockData(uint8_t(slot)) && EntryInSlot(m, slot) < 0)
            list.Push(ListingSourceOf(m, slot));
    Json body = Json::Object();
    body.Set("sources", std::move(list));
    return body;
}

Json DapSession::Source(Machine& m, const Json& args, std::string& error) {
    int64_t reference = args.Int("sourceReference", 0);
    // The protocol allows the reference both beside the source and inside it; the outer one wins
    // unless it is 0.
    if (reference == 0) reference = args["source"].Int("sourceReference", 0);
    Json body = Json::Object();
    if (reference >= 1 && reference <= kBlockSlotCount) {
        // The slot may have been emptied since the client received the reference, so it is checked
        // again at each request. What comes back is the listing of the block that is there now.
        if (!m.BlockData(uint8_t(reference - 1))) {
            error = "block slot " + std::to_string(reference - 1) + " is empty now";
            return {};
        }
        body.Set("content", listings_.Of(m, int(reference - 1)).text);
        body.Set("mimeType", "text/x-sciasm");
        return body;
    }
    // A project file, by its path: only the project's own files are read.
    std::string path = args["source"].Str("path");
    // A nonzero reference outside the slot range is refused even if a path comes with it.
    int entry =
        reference == 0 && sources_.Loaded() && !path.empty() ? sources_.EntryOfFile(path) : -1;
    if (entry < 0) {
        error = "no such source (a block's sourceReference 1-10, or a project file's path)";
        return {};
    }
    std::ifstream in(FilePathUtf8(sources_.FilePath(entry)), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that could not be opened leaves its failure in the input stream. An empty file sets
    // the failure only on the text stream, so it is answered with empty content and not as an
    // error.
    if (!in) {
        error = "cannot read " + sources_.FilePath(entry);
        return {};
    }
    body.Set("content", text.str());
    body.Set("mimeType", "text/x-sciasm");
    return body;
}
