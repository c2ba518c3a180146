// The debug adapter's breakpoints: source lines of the project, instruction
// references and labels, each with what it asks before it stops.
#include "app/debugger/dap_scopes.h"
#include "app/debugger/dap_session.h"
#include "platform/shared/codepage.h"
#include "vm/machine.h"

namespace {

// The answer for one breakpoint: verified with its id, or refused with why.
Json VerifiedBreakpoint(int id) {
    // The id is the key that ties the client's breakpoint, the CodeBreakpoint and its entry in
    // rules_ together. Callers add the line, source and instruction reference where they know
    // them.
    Json out = Json::Object();
    out.Set("id", id);
    out.Set("verified", true);
    return out;
}

// A refusal carries no id, because the setters store no breakpoint for it.
Json RefusedBreakpoint(const std::string& why) {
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

// Strings are converted from the game's code page to UTF-8. The task and index are not checked
// here, so the caller must pass ones that lie inside the arrays; task matters only for kind 't'.
// An unknown kind reads as 0.
ConditionValue DapSession::ReadVariable(Machine& m, int task, char kind, int index) {
    switch (kind) {
        case 'g':
            return int64_t(m.globals[size_t(index)]);
        case 't':
            return int64_t(m.tasks[size_t(task)].vars[size_t(index)]);
        case 's':
            return ToUtf8(m.strings[size_t(index)].View(), m.platform.codepage);
    }
    return int64_t(0);
}

// The texts are gathered in a local rule that is stored under the id only after every one of them
// has parsed, so a false return leaves rules_ as it was. In that case why names the field in front
// of the parser's error.
bool DapSession::TakeRule(int id, const Json& b, std::string& why) {
    BreakpointRule rule;
    std::string error;
    if (std::string text = b.Str("condition"); !text.empty()) {
        rule.condition = Condition::Parse(text, error);
        if (!rule.condition) {
            why = "condition: " + error;
            return false;
        }
    }
    if (std::string text = b.Str("hitCondition"); !text.empty()) {
        rule.hitCondition = HitCondition::Parse(text, error);
        if (!rule.hitCondition) {
            why = "hitCondition: " + error;
            return false;
        }
    }
    // The test is for a string, not for a non-empty one, so an empty logMessage still goes to the
    // parser, while an empty condition counts as none.
    if (b["logMessage"].IsString()) {
        rule.logMessage = LogMessage::Parse(b.Str("logMessage"), error);
        if (!rule.logMessage) {
            why = "logMessage: " + error;
            return false;
        }
    }
    // A plain breakpoint gets no entry in rules_, so a lookup by id has to allow for a miss.
    if (rule.condition || rule.hitCondition || rule.logMessage) rules_[id] = std::move(rule);
    return true;
}

// Each of the three setters replaces its own list and then calls this, which joins all three into
// the machine's list from scratch. Changing d.breakpoints directly would not last past the next
// call.
void DapSession::RebuildBreakpoints(Machine& m) {
    DebugStops& d = m.debugStops;
    d.breakpoints.clear();
    for (const SourceBreakpoints& s : sourceBreakpoints_)
        d.breakpoints.insert(d.breakpoints.end(), s.points.begin(), s.points.end());
    d.breakpoints.insert(d.breakpoints.end(), instructionBreakpoints_.begin(),
                         instructionBreakpoints_.end());
    d.breakpoints.insert(d.breakpoints.end(), functionBreakpoints_.begin(),
                         functionBreakpoints_.end());
    // Rules of breakpoints that are gone go with them.
    std::erase_if(rules_, [&](const auto& rule) {
        // This scan needs the joined list to be complete. Run any earlier, it would drop the rules
        // of instruction or label breakpoints that still exist.
        for (const CodeBreakpoint& b : d.breakpoints)
            if (b.id == rule.first) return false;
        return true;
    });
    d.Rearm();
}

Json DapSession::SetBreakpoints(Machine& m, const Json& args, std::string& error) {
    std::string path = args["source"].Str("path");
    if (path.empty()) path = args["source"].Str("name");
    // An entry of -1 does not fail the request: each wanted line is then refused on its own, with
    // the reason chosen below.
    int entry = sources_.Loaded() ? sources_.EntryOfFile(path) : -1;
    std::vector<CodeBreakpoint> points;
    Json list = Json::Array();
    const Json& wanted = args["breakpoints"];
    // A null value passes and acts as an empty list, which clears the file's breakpoints. Any
    // other kind that is not an array fails the request before a stored breakpoint has changed.
    if (!wanted.IsArray() && wanted.kind() != Json::Kind::Null) {
        error = "breakpoints must be an array";
        return {};
    }
    for (const Json& b : wanted.Items()) {
        Json out;
        int64_t clientLine = b.Int("line", -1);
        int line = OwnLine(clientLine);
        std::optional<std::pair<uint32_t, int>> at;
        if (entry >= 0 && line > 0 && projectMismatch_.empty())
            at = sources_.CommandAtLine(entry, line);
        std::string why;
        if (at) {
            CodeBreakpoint p;
            // The id is spent even when TakeRule then refuses the breakpoint, so ids may have gaps
            // but are not handed out twice.
            p.id = nextBreakpointId_++;
            p.archive = scriptArchive_;
            p.entry = entry;
            p.offset = at->first;
            if (TakeRule(p.id, b, why)) {
                points.push_back(p);
                out = VerifiedBreakpoint(p.id);
                out.Set("line", ClientLine(at->second));
                out.Set("source", SourceOf(entry));
                // The one reference form: the slot that holds the entry now.
                if (int slot = SlotOfEntry(m, entry); slot >= 0)
                    out.Set("instructionReference", InstructionReference(slot, p.offset));
            }
        } else {
            // The reasons go from the widest to the narrowest, so a missing project is reported
            // before a mismatched one, and an unknown file before a line without a command.
            why = !sources_.Loaded()          ? "no --source-project was given"
                  : !projectMismatch_.empty() ? projectMismatch_
                  : entry < 0                 ? "not a file of the source project"
                                              : "no command at or after this line";
        }
        if (!why.empty()) {
            out = RefusedBreakpoint(why);
            // The number goes back just as it came. It is already in the client's line base, and
            // ClientLine would convert it a second time.
            if (clientLine >= 0) out.Set("line", Json(clientLine));
        }
        // Refused breakpoints get an answer too, since the protocol matches answers to requested
        // breakpoints by their order.
        list.Push(std::move(out));
    }
    // The request holds the complete set for one file, so that file's old set is replaced and the
    // sets of other files stay.
    std::erase_if(sourceBreakpoints_, [&](const SourceBreakpoints& s) { return s.entry == entry; });
    if (entry >= 0) sourceBreakpoints_.push_back({entry, std::move(points)});
    RebuildBreakpoints(m);
    return BreakpointsBody(std::move(list));
}

Json DapSession::SetInstructionBreakpoints(Machine& m, const Json& args, std::string&) {
    instructionBreakpoints_.clear();
    Json list = Json::Array();
    for (const Json& b : args["breakpoints"].Items()) {
        Json out;
        std::optional<CodeReference> at = ParseCodeReference(b.Str("instructionReference"));
        int64_t extra = b.Int("offset", 0);
        std::string why;
        // The sum is made in 64 bits so that it cannot wrap before the range check. A reference
        // offset of 16 with an extra of -20 gives -4 and is refused, with the same message as an
        // unreadable reference.
        if (at && int64_t(at->offset) + extra >= 0 && int64_t(at->offset) + extra <= 0xFFFFFFFFll) {
            CodeBreakpoint p;
            p.id = nextBreakpointId_++;
            p.slot = at->slot;
            p.offset = uint32_t(int64_t(at->offset) + extra);
            if (at->slot < 0) {
                // The older "entryN:OFFSET": that entry wherever it is loaded.
                p.archive = scriptArchive_;
                p.entry = at->entry;
            }
            if (TakeRule(p.id, b, why)) {
                instructionBreakpoints_.push_back(p);
                out = VerifiedBreakpoint(p.id);
                // An entry that is in no slot at the moment still gives a verified breakpoint; the
                // answer just lacks the instruction reference.
                int slot = p.slot >= 0 ? p.slot : SlotOfEntry(m, p.entry);
                if (slot >= 0)
                    out.Set("instructionReference", InstructionReference(slot, p.offset));
            }
        } else {
            why = "an instruction reference is BLOCK:OFFSET, block slot 0-9";
        }
        if (!why.empty()) out = RefusedBreakpoint(why);
        list.Push(std::move(out));
    }
    RebuildBreakpoints(m);
    return BreakpointsBody(std::move(list));
}

Json DapSession::SetFunctionBreakpoints(Machine& m, const Json& args, std::string&) {
    // Like the instruction breakpoints, these arrive as one full set, so the old list goes first
    // and even an unchanged label gets a new id.
    functionBreakpoints_.clear();
    Json list = Json::Array();
    for (const Json& b : args["breakpoints"].Items()) {
        Json out;
        std::optional<std::pair<int, uint32_t>> at;
        if (sources_.Loaded() && projectMismatch_.empty()) at = sources_.Label(b.Str("name"));
        std::string why;
        if (at) {
            CodeBreakpoint p;
            p.id = nextBreakpointId_++;
            p.archive = scriptArchive_;
            p.entry = at->first;
            p.offset = at->second;
            if (TakeRule(p.id, b, why)) {
                functionBreakpoints_.push_back(p);
                out = VerifiedBreakpoint(p.id);
                // A label without a known source line stays verified and is answered without line
                // and source.
                int line = sources_.LineOf(at->first, at->second);
                if (line > 0) {
                    out.Set("line", ClientLine(line));
                    out.Set("source", SourceOf(at->first));
                }
                if (int slot = SlotOfEntry(m, p.entry); slot >= 0)
                    out.Set("instructionReference", InstructionReference(slot, p.offset));
            }
        } else {
            why = !sources_.Loaded()          ? "labels need --source-project"
                  : !projectMismatch_.empty() ? projectMismatch_
                                              : "no such label in the source project";
        }
        if (!why.empty()) out = RefusedBreakpoint(why);
        list.Push(std::move(out));
    }
    RebuildBreakpoints(m);
    return BreakpointsBody(std::move(list));
}

Json DapSession::SetExceptionBreakpoints(Machine&, const Json&, std::string&) {
    // Script errors always stop, before their box.
    return Json::Object();
}
