// The debug adapter driven by a real client over the engine's standard input
// and output: a fixture game disassembled into a project folder, a breakpoint
// on one of its labels, threads, variables, a step over a Call, a changed
// variable, and the game's end that the change implies; a run without
// breakpoints ends exactly as a run without --dap; malformed messages get
// error responses and the session goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/dap_client.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// Task 0 starts task 1 (which waits ten seconds), yields once so task 1 is in
// its wait, then calls a subroutine that adds g1 to g0 and shows g0.
const char* kScript = R"(
        CheckVersion 0
        StartTaskAt 1, 255, waiter
        Wait 20
        Assign g0, 1
        Assign g1, 2
        Jump main
main:   Call sub
        ShowValueBox "result", g0
        EndAllTasks
sub:    AddTo g0, g1
        Return
waiter: Wait 10000
        EndTask
)";

// Element i holds line i + 1 of the text. std::getline drops the line breaks, and a final one adds
// no empty last element, so these indexes match the line numbers the adapter reports.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The 1-based line of the first line of `lines` holding `needle`, from `from` on.
int LineWith(const std::vector<std::string>& lines, const std::string& needle, int from = 1) {
    // `from` counts from 1, so 1 starts at index 0. Past the end of `lines` the loop does not run
    // and the answer is 0.
    for (size_t i = size_t(from - 1); i < lines.size(); ++i)
        if (lines[i].find(needle) != std::string::npos) return int(i + 1);
    // No line has the number 0, so callers can take it as "not found".
    return 0;
}

// Nested calls build nested objects: Args({{"source", Args({{"path", p}})}}) gives
// {"source":{"path":p}}, the shape of the protocol's arguments.
Json Args(std::initializer_list<std::pair<const char*, Json>> members) {
    Json o = Json::Object();
    for (const auto& [k, v] : members) o.Set(k, v);
    return o;
}

// The first entry with the name wins. A name that is not listed gives a default-constructed Json
// and no test failure here; the caller's check of the value has to notice it.
Json Variable(const Json& variablesResponse, const std::string& name) {
    for (const Json& v : variablesResponse["body"]["variables"].Items())
        if (v.Str("name") == name) return v;
    return Json();
}

// A game folder with kScript in it, and the project its disassembly gives. The tests look up their
// line numbers in `source`, so they follow the disassembler's layout instead of fixing numbers
// that a change of format would break.
struct Fixture {
    GameFolder game{"debugger"};
    fs::path project;
    std::vector<std::string> source;
    Fixture(const std::string& name) : game(name) {
        // This has to come before the disassembler runs, which reads scripts.arc from the same
        // folder.
        game.AddScripts({kScript});
        project = game.Path("project");
        std::string out, err;
        int code = RunCommand(ShellQuote(BuildPath("sciasm")) + " -d " +
                                  ShellQuote(game.Path("scripts.arc").string()) + " --project " +
                                  ShellQuote(project.string()),
                              &out, &err);
        // An ASSERT would not compile here: it expands to a return with a value, which a
        // constructor may not have. After a failure the test therefore goes on, with whatever
        // `source` then holds.
        EXPECT_EQ(code, 0) << err;
        source = Lines(ReadAll(project / "entry0.asm"));
    }
};

// initialize, launch and the breakpoints, then configurationDone.
void Begin(DapClient& c, const std::vector<std::pair<std::string, Json>>& setup = {}) {
    // The ASSERTs in this function leave only Begin, not the test that called it. The test
    // continues and fails at its next wait or request.
    Json init = c.Request("initialize", Args({{"adapterID", "vomarin"}}));
    ASSERT_TRUE(init.Flag("success")) << init.Dump();
    EXPECT_TRUE(init["body"].Flag("supportsConfigurationDoneRequest"));
    ASSERT_TRUE(c.WaitEvent("initialized").IsObject());
    EXPECT_TRUE(c.Request("launch").Flag("success"));
    // The setup requests go out before configurationDone, which in the protocol ends the
    // configuration phase. The fixture's script is short, so a breakpoint sent later could come
    // after the game has passed it.
    for (const auto& [command, args] : setup) {
        Json r = c.Request(command, args);
        EXPECT_TRUE(r.Flag("success")) << r.Dump();
    }
    EXPECT_TRUE(c.Request("configurationDone").Flag("success"));
}

// The value of g0 tells how far the game has come: 1 at the breakpoint, 1 + 2 = 3 after the
// stepped-over Call, and 40 once the client sets it. The box at the end must show 40, so the
// change reached the game itself and not just the adapter's answers.
TEST(Debugger, StopsAtALabelStepsOverACallAndTheChangedVariableDecidesTheEnd) {
    Fixture f("debugger_session");
    // The Jump's target is a label of the project: its line, then the Call below it.
    int callLine = LineWith(f.source, "Call ");
    // This catches a Call that was not found (0) and also keeps the index callLine - 2 below from
    // going negative.
    ASSERT_GT(callLine, 1);
    const std::string& labelLine = f.source[size_t(callLine - 2)];
    ASSERT_EQ(labelLine.back(), ':') << "the Call's line follows its label: " << labelLine;
    int showLine = LineWith(f.source, "ShowValueBox");
    fs::path log = f.game.Path("dap.jsonl");

    DapClient c(
        {"--events", log.string(), "--source-project", f.project.string(), f.game.Dir().string()});
    Json bp = Json::Object();
    bp.Set("line", callLine - 1);  // the label's own line
    Json setBreakpoints = Args({{"source", Args({{"path", (f.project / "entry0.asm").string()}})},
                                {"breakpoints", Json::Array().Push(bp)}});
    // The breakpoint goes out before Begin, so even before initialize. The adapter has to accept
    // it that early and keep it through launch, which is why Begin gets no setup here.
    Json r = c.Request("setBreakpoints", setBreakpoints);
    ASSERT_TRUE(r.Flag("success")) << r.Dump();
    const Json& placed = r["body"]["breakpoints"].Items().at(0);
    EXPECT_TRUE(placed.Flag("verified"));
    EXPECT_EQ(placed.Int("line"), callLine) << "a label's breakpoint sits on its first command";
    Begin(c);

    Json stopped = c.WaitEvent("stopped");
    ASSERT_TRUE(stopped.IsObject()) << "no stop at the label";
    EXPECT_EQ(stopped["body"].Str("reason"), "breakpoint");
    // Thread ids are the task number plus one: task 0 is thread 1 and task 1 is thread 2, as the
    // names below confirm.
    EXPECT_EQ(stopped["body"].Int("threadId"), 1);

    Json threads = c.Request("threads");
    std::vector<std::string> names;
    for (const Json& t : threads["body"]["threads"].Items())
        names.push_back(std::to_string(t.Int("id")) + " " + t.Str("name"));
    ASSERT_EQ(names.size(), 2u) << threads.Dump();
    EXPECT_EQ(names[0], "1 task 0 (running)");
    // rfind with position 0 matches only at the start, so this is a prefix test. What follows
    // "timed wait" in the name is left open. Task 1 is already waiting because task 0's Wait 20
    // gave it a turn before the Call.
    EXPECT_EQ(names[1].rfind("2 task 1 (timed wait", 0), 0u) << names[1];

    Json stack = c.Request("stackTrace", Args({{"threadId", 1}}));
    const Json& top = stack["body"]["stackFrames"].Items().at(0);
    EXPECT_EQ(top.Int("line"), callLine);
    EXPECT_EQ(top["source"].Str("name"), "entry0.asm");
    // CheckVersion (6) StartTaskAt (14) Wait (6) Assign (10) Assign (10) Jump (6).
    EXPECT_EQ(top.Str("instructionPointerReference"), "0:52");

    Json scopes = c.Request("scopes", Args({{"frameId", top.Int("id")}}));
    std::vector<std::string> scopeNames;
    // In the protocol a variablesReference of 0 means there is nothing to expand, so 0 stands for
    // "no Globals scope found" until the loop sets it.
    int64_t globalsRef = 0;
    for (const Json& s : scopes["body"]["scopes"].Items()) {
        scopeNames.push_back(s.Str("name"));
        if (s.Str("name") == "Globals") globalsRef = s.Int("variablesReference");
    }
    EXPECT_EQ(scopeNames, (std::vector<std::string>{"Globals", "Task variables", "Strings",
                                                    "Value stack", "Task record", "Input"}));
    Json globals = c.Request("variables", Args({{"variablesReference", Json(globalsRef)}}));
    // Both Assigns have run and the subroutine's AddTo has not, so the task stands before the Call
    // and not after it.
    EXPECT_EQ(Variable(globals, "g0").Str("value"), "1");
    EXPECT_EQ(Variable(globals, "g1").Str("value"), "2");

    // Over the Call: the subroutine runs, the task stops at the next line.
    EXPECT_TRUE(c.Request("next", Args({{"threadId", 1}})).Flag("success"));
    stopped = c.WaitEvent("stopped");
    EXPECT_EQ(stopped["body"].Str("reason"), "step");
    // The stack has to be asked for again after each stop. `top` came from the earlier answer and
    // is not used from here on.
    stack = c.Request("stackTrace", Args({{"threadId", 1}}));
    EXPECT_EQ(stack["body"]["stackFrames"].Items().at(0).Int("line"), showLine);
    EXPECT_EQ(stack["body"].Int("totalFrames"), 1) << "back from the call";
    Json g0 = c.Request("evaluate", Args({{"expression", "g0"}}));
    // AddTo ran once inside the stepped-over Call: 1 + 2 = 3.
    EXPECT_EQ(g0["body"].Str("result"), "3");

    // globalsRef dates from the first stop and a step has run since, so this also needs the
    // Globals reference to stay valid from one stop to the next. The value travels as a string, as
    // the protocol has it.
    Json set = c.Request(
        "setVariable",
        Args({{"variablesReference", Json(globalsRef)}, {"name", "g0"}, {"value", "40"}}));
    EXPECT_EQ(set["body"].Str("value"), "40") << set.Dump();
    EXPECT_TRUE(c.Request("continue", Args({{"threadId", 1}})).Flag("success"));

    Json exited = c.WaitEvent("exited");
    ASSERT_TRUE(exited.IsObject());
    // The fallback of -1 keeps an exitCode that is missing from the event from passing as 0.
    EXPECT_EQ(exited["body"].Int("exitCode", -1), 0);
    // The output event may arrive before the exited event that WaitEvent was looking for, so it is
    // searched for among the messages already received. Its text is the box's caption in brackets,
    // then the box's text.
    bool boxTold = false;
    for (const Json& m : c.Seen())
        if (m.Str("event") == "output" && m["body"].Str("output") == "[result] 40\n")
            boxTold = true;
    EXPECT_TRUE(boxTold) << "the box goes out as output";
    EXPECT_TRUE(c.Request("disconnect").Flag("success"));
    // Wait gives the engine's own exit code. It also comes before the log is read, so the process
    // has finished writing it.
    EXPECT_EQ(c.Wait(), 0);

    // The event log: the box shows the value the client set.
    std::string events = ReadAll(log);
    EXPECT_NE(events.find("\"caption\":\"result\",\"text\":\"40\""), std::string::npos) << events;
}

// The demo played through with its scripted input: the same event log with
// a debugger attached (and no breakpoint) as without one.
TEST(Debugger, ARunWithoutBreakpointsEndsExactlyAsWithoutTheAdapter) {
    const fs::path demo = fs::path(VOMARIN_BUILD_DIR) / "demo";
    const fs::path playthrough = fs::path(VOMARIN_SOURCE_DIR) / "demo" / "playthrough.txt";
    ASSERT_TRUE(fs::exists(demo / "demo.ini")) << "the demo is not built (target demo)";
    // Each run gets its own copy of the demo, since the game writes its save and its log into its
    // folder and one run could otherwise affect the other.
    GameFolder plain("debugger_plain"), debugged("debugger_debugged");
    for (const GameFolder* g : {&plain, &debugged})
        fs::copy(demo, g->Dir(),
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    RunResult without = plain.Run({}, ReadAll(playthrough));
    ASSERT_EQ(without.exitCode, 0) << without.stderrText;

    fs::path log = debugged.Path("dap.jsonl");
    fs::remove(debugged.Path("save1.dat"));
    // Standard input carries the protocol here, so the playthrough comes from a file through
    // --input. The run without the adapter gets the same text on its standard input.
    DapClient c(
        {"--events", log.string(), "--input", playthrough.string(), debugged.Dir().string()});
    Begin(c);
    Json exited = c.WaitEvent("exited");
    ASSERT_TRUE(exited.IsObject());
    EXPECT_EQ(exited["body"].Int("exitCode", -1), 0);
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
    // The logs are compared whole, so a single event added, lost, moved or given another time by
    // the adapter fails the test.
    EXPECT_EQ(ReadAll(log), ReadAll(plain.Path("events.jsonl")));
}

// A client that disconnects while the game is stopped: the game runs on to
// its end, or ends at once, as the disconnect asked.
TEST(Debugger, ADisconnectLetsTheGameRunOnOrEndsIt) {
    // `boxShown` is the opposite of `terminate`: the stop is at the Call, before ShowValueBox, so
    // the box appears only if the game runs on. It then shows 3, as no client changed g0.
    struct Case {
        bool terminate;
        bool boxShown;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        Fixture f(c.terminate ? "debugger_end" : "debugger_run_on");
        fs::path log = f.game.Path("dap.jsonl");
        DapClient client({"--events", log.string(), f.game.Dir().string()});
        Json ib = Json::Object();
        // 0:52 is the Call at `main`. The commands before it take 6, 14, 6, 10, 10 and 6 bytes, so
        // they start at 0, 6, 20, 26, 36 and 46, and the next one at 52. An edit to kScript before
        // the Call moves this number. No --source-project is needed for a breakpoint set this way.
        ib.Set("breakpoints", Json::Array().Push(Args({{"instructionReference", "0:52"}})));
        Begin(client, {{"setInstructionBreakpoints", ib}});
        ASSERT_TRUE(client.WaitEvent("stopped").IsObject());
        EXPECT_TRUE(client.Request("disconnect", Args({{"terminateDebuggee", c.terminate}}))
                        .Flag("success"));
        EXPECT_EQ(client.Wait(), 0) << c.terminate;
        std::string events = ReadAll(log);
        EXPECT_EQ(events.find("\"caption\":\"result\",\"text\":\"3\"") != std::string::npos,
                  c.boxShown)
            << c.terminate << "\n"
            << events;
        // Both ways of ending must leave an exit event with code 0 in the log, also when the game
        // is ended at once.
        EXPECT_NE(events.find("\"ev\":\"exit\",\"code\":0"), std::string::npos) << events;
    }
}

// The length counts the bytes of the body alone, without the header and the blank line: "[1,2]"
// goes out after "Content-Length: 5". std::string::size counts bytes, so text outside ASCII would
// be framed correctly too.
std::string Framed(const std::string& body) {
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Every malformed message gets an error response; the session then goes on.
TEST(Debugger, MalformedMessagesGetErrorResponses) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string messageHas;
    };
    // Some rows test how the adapter finds the next message. The two with bad headers have no
    // body, so the next header follows directly. The oversized one is 2 << 20 = 2097152 spaces,
    // which must be skipped whole or the next request would be read from its middle. The last row
    // ends in a backslash inside a string, where a parser could run past the end.
    const std::vector<Case> cases = {
        {"not JSON", Framed("{\"seq\":1,"), "not JSON"},
        {"an array", Framed("[1,2]"), "JSON object"},
        {"no command", Framed(R"({"seq":5,"type":"request"})"), "command"},
        {"not a request", Framed(R"({"seq":6,"type":"event","command":"x"})"), "request"},
        {"unknown command", Framed(R"({"seq":7,"type":"request","command":"fly"})"),
         "unknown request"},
        {"arguments not an object",
         Framed(R"({"seq":8,"type":"request","command":"threads","arguments":3})"), "arguments"},
        {"a bad thread",
         Framed(R"({"seq":9,"type":"request","command":"stackTrace","arguments":{"threadId":99}})"),
         "threadId"},
        {"a bad reference",
         Framed(
             R"({"seq":10,"type":"request","command":"variables","arguments":{"variablesReference":7}})"),
         "variablesReference"},
        {"an unknown expression",
         Framed(
             R"({"seq":11,"type":"request","command":"evaluate","arguments":{"expression":"q7"}})"),
         "cannot evaluate"},
        {"a block outside the slots",
         Framed(
             R"({"seq":12,"type":"request","command":"evaluate","arguments":{"expression":"[12:0]"}})"),
         "block slot"},
        {"a value too large",
         Framed(
             R"({"seq":13,"type":"request","command":"evaluate","arguments":{"expression":"g1 = 999999999999"}})"),
         "not a number"},
        {"a step while running",
         Framed(R"({"seq":14,"type":"request","command":"next","arguments":{"threadId":1}})"),
         "running"},
        {"a bad length", "Content-Length: abc\r\n\r\n", "Content-Length"},
        {"no length", "Content-Type: x\r\n\r\n", "Content-Length"},
        {"nested too deeply", Framed(std::string(5000, '[') + std::string(5000, ']')), "nested"},
        {"too large", Framed(std::string(2 << 20, ' ')), "too large"},
        {"a string cut short", Framed(R"({"seq":15,"command":"a\)"), "not JSON"},
    };
    Fixture f("debugger_malformed");
    // Begin comes only after the loop, so each malformed message arrives before initialize.
    DapClient c({f.game.Dir().string()});
    for (const Case& row : cases) {
        c.SendRaw(row.bytes);
        // Next takes whatever message comes first, unlike WaitEvent, so the error response must be
        // the very next thing sent. The request for the threads after each row leaves no answer
        // behind for the following one.
        Json r = c.Next();
        ASSERT_TRUE(r.IsObject()) << row.what << ": no answer";
        EXPECT_EQ(r.Str("type"), "response") << row.what;
        // The fallback is true here, so a response without a success member fails as well.
        EXPECT_FALSE(r.Flag("success", true)) << row.what;
        EXPECT_NE(r.Str("message").find(row.messageHas), std::string::npos)
            << row.what << ": " << r.Str("message");
        // The session goes on: a good request after it is answered.
        Json threads = c.Request("threads");
        EXPECT_TRUE(threads.Flag("success")) << row.what << " left the session broken";
    }
    // After all the errors a complete normal session must still work, down to the end of the game.
    Begin(c);
    EXPECT_TRUE(c.WaitEvent("exited").IsObject());
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
}

// Into the Call and out again: the frames grow by one and shrink back.
TEST(Debugger, StepInEntersTheCallAndStepOutLeavesIt) {
    Fixture f("debugger_step_in_out");
    int addLine = LineWith(f.source, "AddTo");
    int showLine = LineWith(f.source, "ShowValueBox");
    DapClient c({"--source-project", f.project.string(), f.game.Dir().string()});
    Json ib = Json::Object();
    ib.Set("breakpoints", Json::Array().Push(Args({{"instructionReference", "0:52"}})));
    Begin(c, {{"setInstructionBreakpoints", ib}});
    ASSERT_TRUE(c.WaitEvent("stopped").IsObject());
    struct Step {
        const char* command;
        int line, frames;
    };
    // The order matters, as each step starts where the last one stopped. From the Call, stepIn
    // stops at AddTo with two frames; stepOut then finishes the subroutine and stops at
    // ShowValueBox, the line after the Call, with one frame.
    for (Step s : {Step{"stepIn", addLine, 2}, Step{"stepOut", showLine, 1}}) {
        EXPECT_TRUE(c.Request(s.command, Args({{"threadId", 1}})).Flag("success")) << s.command;
        Json stopped = c.WaitEvent("stopped");
        EXPECT_EQ(stopped["body"].Str("reason"), "step") << s.command;
        Json stack = c.Request("stackTrace", Args({{"threadId", 1}}));
        EXPECT_EQ(stack["body"]["stackFrames"].Items().at(0).Int("line"), s.line) << s.command;
        EXPECT_EQ(stack["body"].Int("totalFrames"), s.frames) << s.command;
    }
    EXPECT_TRUE(c.Request("continue").Flag("success"));
    EXPECT_EQ(c.WaitEvent("exited")["body"].Int("exitCode", -1), 0);
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
}

// A script error stops the game with the error's text before its box; the
// box comes when the client goes on, and the game ends as a script error ends it.
TEST(Debugger, AScriptErrorStopsBeforeItsBox) {
    GameFolder game("debugger_error");
    // The Return has no Call to go back to, which is the error. The Assign before it gives the
    // test a value to read while the game is stopped, and EndAllTasks is not reached.
    game.AddScripts({"CheckVersion 0\nAssign g0, 7\nReturn\nEndAllTasks\n"});
    fs::path log = game.Path("dap.jsonl");
    DapClient c({"--events", log.string(), game.Dir().string()});
    Begin(c);
    Json stopped = c.WaitEvent("stopped");
    ASSERT_TRUE(stopped.IsObject());
    EXPECT_EQ(stopped["body"].Str("reason"), "exception");
    EXPECT_NE(stopped["body"].Str("text").find("Task:0"), std::string::npos) << stopped.Dump();
    EXPECT_EQ(ReadAll(log).find("messagebox"), std::string::npos) << "the box waits for the client";
    EXPECT_EQ(c.Request("evaluate", Args({{"expression", "g0"}}))["body"].Str("result"), "7");
    EXPECT_TRUE(c.Request("continue").Flag("success"));
    // A script error ends the game with code 2. The exited event and the process itself, below,
    // must agree on it.
    EXPECT_EQ(c.WaitEvent("exited")["body"].Int("exitCode", -1), 2);
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 2);
    EXPECT_NE(ReadAll(log).find("messagebox"), std::string::npos);
}

// A pause while every task sits in a long wait stops between frames.
TEST(Debugger, APauseStopsAGameWhereEveryTaskWaits) {
    GameFolder game("debugger_pause");
    // The only task spends its time in waits of a minute, so a pause that took effect only at the
    // next command would come far too late.
    game.AddScripts({"CheckVersion 0\nagain: Wait 60000\nJump again\n"});
    DapClient c({game.Dir().string()});
    Begin(c);
    EXPECT_TRUE(c.Request("pause", Args({{"threadId", 1}})).Flag("success"));
    Json stopped = c.WaitEvent("stopped");
    ASSERT_TRUE(stopped.IsObject()) << "the pause never stopped";
    EXPECT_EQ(stopped["body"].Str("reason"), "pause");
    EXPECT_EQ(stopped["body"].Int("threadId"), 1);
    Json threads = c.Request("threads");
    EXPECT_EQ(threads["body"]["threads"].Items().at(0).Str("name").rfind("task 0 (timed wait", 0),
              0u)
        << threads.Dump();
    // The script loops for ever, so the game has to be ended here; if it ran on after the
    // disconnect, Wait would not return.
    EXPECT_TRUE(c.Request("disconnect", Args({{"terminateDebuggee", true}})).Flag("success"));
    EXPECT_EQ(c.Wait(), 0);
}

// The same session on a loopback port: one client, the game's output untouched.
TEST(Debugger, TheLoopbackPortServesOneClient) {
    Fixture f("debugger_port");
    // The number is picked before the engine starts, because the client hands it over and then
    // connects to it.
    int port = DapClient::FreePort();
    ASSERT_GT(port, 0);
    // With the protocol on the port, standard output is free for the game, so the event log can go
    // there ("-"). The tests that speak over standard output write their logs to files.
    DapClient c(port, {"--events", "-", f.game.Dir().string()});
    Json ib = Json::Object();
    ib.Set("breakpoints", Json::Array().Push(Args({{"instructionReference", "0:52"}})));
    Begin(c, {{"setInstructionBreakpoints", ib}});
    Json stopped = c.WaitEvent("stopped");
    ASSERT_TRUE(stopped.IsObject());
    EXPECT_EQ(stopped["body"].Str("reason"), "breakpoint");
    EXPECT_TRUE(c.Request("continue").Flag("success"));
    EXPECT_EQ(c.WaitEvent("exited")["body"].Int("exitCode", -1), 0);
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
}

}  // namespace
