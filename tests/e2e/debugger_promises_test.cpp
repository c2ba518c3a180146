// What the debug adapter promises a client, driven by a real client over the
// engine's doors: conditions, hit conditions and logpoints carried out (or
// refused with the reason), terminate's events, one instruction-reference
// form, lines counted from 0, a project of another archive, disassembly and
// generated listings, clients one after another on the port, the port's
// token, the private Unix socket, and the first stop signal ending a run
// that waits for its client.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/dap_client.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// g3 counts 1 to 6, one pass of the loop each; the JumpIfLess line is where
// the breakpoints go.
const char* kScript = R"(
        CheckVersion 0
        AssignText s2, "yes"
        Assign g3, 0
loop:   AddTo g3, 1
        JumpIfLess g3, 6, loop
        ShowValueBox "result", g3
        EndAllTasks
)";

// Waits in a long wait, again and again, until a client ends it.
const char* kWaiter = "CheckVersion 0\nagain: Wait 60000\nJump again\n";

// The initializer list lets protocol messages nest in place: Args({{"line", 5}}) is {"line": 5},
// and a Json built by another Args can be a member's value. Set is called for the members in the
// order written.
Json Args(std::initializer_list<std::pair<const char*, Json>> members) {
    Json o = Json::Object();
    for (const auto& [k, v] : members) o.Set(k, v);
    return o;
}

// Counts lines from 1, as the debug protocol does by default, and stops at the first line that
// contains `needle`. With "a\nb\nc" and "b" it gives 2; 0 means not found, since no line has that
// number.
int LineWith(const std::string& text, const std::string& needle) {
    std::istringstream in(text);
    int n = 0;
    for (std::string l; std::getline(in, l);) {
        ++n;
        if (l.find(needle) != std::string::npos) return n;
    }
    return 0;
}

// A game with one script plus the source project that sciasm writes from its archive. Breakpoints
// refer to lines of the generated entry0.asm, not of the script text in this test, so the line
// number has to be looked up in the generated file.
struct Project {
    GameFolder game;
    fs::path dir;
    std::string source;
    int jumpLine = 0;
    // The order matters: the script goes into the game first, because sciasm reads scripts.arc and
    // writes the project from it.
    Project(const std::string& name, const char* script = kScript) : game(name) {
        game.AddScripts({script});
        dir = game.Path("project");
        std::string err;
        int code = RunCommand(ShellQuote(BuildPath("sciasm")) + " -d " +
                                  ShellQuote(game.Path("scripts.arc").string()) + " --project " +
                                  ShellQuote(dir.string()),
                              nullptr, &err);
        // A constructor cannot use ASSERT, which returns from the function, so a failing sciasm is
        // recorded here and construction goes on. The lookup below may then leave jumpLine at 0.
        EXPECT_EQ(code, 0) << err;
        source = ReadAll(dir / "entry0.asm");
        jumpLine = LineWith(source, "JumpIfLess");
    }
    // Arguments for one setBreakpoints request with a single breakpoint. In the debug protocol
    // such a request replaces the breakpoints set earlier in the same source, so sending it again
    // does not add up breakpoints.
    Json SetBreakpoints(Json breakpoint) const {
        return Args({{"source", Args({{"path", (dir / "entry0.asm").string()}})},
                     {"breakpoints", Json::Array().Push(std::move(breakpoint))}});
    }
};

// Carries out the handshake in the order the protocol asks for: initialize, the initialized event,
// launch, the breakpoint requests of `setup`, then configurationDone, which lets the game run.
// Breakpoints therefore stand before the first command. A failed ASSERT returns from this helper
// only, not from the test that called it.
void Begin(DapClient& c, const std::vector<std::pair<std::string, Json>>& setup,
           std::vector<Json>* answers = nullptr, Json init = Args({{"adapterID", "vomarin"}})) {
    ASSERT_TRUE(c.Request("initialize", init).Flag("success"));
    ASSERT_TRUE(c.WaitEvent("initialized").IsObject());
    ASSERT_TRUE(c.Request("launch").Flag("success"));
    for (const auto& [command, args] : setup) {
        Json r = c.Request(command, args);
        // Success here means the request was answered. A refused breakpoint still comes in a
        // successful response, with verified false in its body, so the refusal tests can use this
        // helper too.
        EXPECT_TRUE(r.Flag("success")) << r.Dump();
        // Answers keep the order of `setup`, so answers[i] belongs to setup[i]; callers index by
        // that.
        if (answers) answers->push_back(r);
    }
    ASSERT_TRUE(c.Request("configurationDone").Flag("success"));
}

// Every stop until the game ends: g3 at each stop, and the output lines.
struct Played {
    std::vector<int> stops;
    std::vector<std::string> outputs;
    // Stays -1 when no exited event was seen, which the tests comparing with 0 then report.
    int exitCode = -1;
};

// Drives the game from configurationDone to its exited event, reading g3 and continuing at each
// stop. It also ends when Next gives no message object, so a silent or closed connection leaves
// exitCode at -1 instead of looping forever.
Played PlayToTheEnd(DapClient& c) {
    Played p;
    // The guard limits stops, not messages: 20 is well above the six passes of the script's loop,
    // and a breakpoint that kept firing would end the loop here.
    for (int guard = 0; guard < 20; ++guard) {
        Json m = c.Next();
        if (!m.IsObject()) break;
        if (m.Str("event") == "output" && m["body"].Str("category") == "console")
            p.outputs.push_back(m["body"].Str("output"));
        if (m.Str("event") == "exited") {
            p.exitCode = int(m["body"].Int("exitCode", -1));
            break;
        }
        if (m.Str("event") != "stopped") {
            // Undoes the loop's increment, so output lines and other messages do not use up the
            // limit on stops.
            --guard;
            continue;
        }
        // g3 has to be read before the continue below, while the script stands at the breakpoint;
        // afterwards the loop would count on.
        Json g3 = c.Request("evaluate", Args({{"expression", "g3"}}));
        p.stops.push_back(std::stoi(g3["body"].Str("result")));
        c.Request("continue", Args({{"threadId", 1}}));
    }
    // Console lines can also be among the messages the client holds in Seen, which did not come
    // through Next above. They are appended after the others, and the logpoint rows compare the
    // whole list, so a lost or doubled line would show.
    for (const Json& m : c.Seen())
        if (m.Str("event") == "output" && m["body"].Str("category") == "console")
            p.outputs.push_back(m["body"].Str("output"));
    return p;
}

// Each row runs its own game and adapter with one breakpoint on the JumpIfLess line, which is
// reached six times, with g3 from 1 to 6. The expected lists follow from those six passes: "% 2"
// alone stops on hits 2, 4 and 6, where g3 has the same values.
TEST(DebuggerPromises, ConditionsHitConditionsAndLogpointsAreCarriedOut) {
    struct Case {
        const char* what;
        // An empty string in condition or hitCondition means the field is not sent. These two must
        // not be null, because the loop looks at their first character.
        const char* condition;
        const char* hitCondition;
        // Here null, not an empty string, means that the breakpoint is no logpoint.
        const char* logMessage;
        std::vector<int> stops;           // g3 at each stop
        std::vector<std::string> logged;  // logpoint lines, in order
    };
    // When both conditions are given, only passes where the condition holds count as hits. With
    // "g3 > 1" and "% 2" the hits 1 to 5 fall at g3 = 2 to 6, so hits 2 and 4 stop at 3 and 5. In
    // "!(g3 != 2) || (g3 >= 6)" the left side holds only at 2 and the right only at 6.
    const std::vector<Case> cases = {
        {"plain", "", "", nullptr, {1, 2, 3, 4, 5, 6}, {}},
        {"a condition", "g3 == 4", "", nullptr, {4}, {}},
        {"a false condition", "g3 == 9", "", nullptr, {}, {}},
        {"variables, strings and &&", "g3 > 2 && s2 == \"yes\"", "", nullptr, {3, 4, 5, 6}, {}},
        {"|| and !", "!(g3 != 2) || (g3 >= 6)", "", nullptr, {2, 6}, {}},
        {"a string that differs", "s2 == \"no\"", "", nullptr, {}, {}},
        {"hits > 3", "", "> 3", nullptr, {4, 5, 6}, {}},
        {"every second hit", "", "% 2", nullptr, {2, 4, 6}, {}},
        {"hits of a condition", "g3 > 1", "% 2", nullptr, {3, 5}, {}},
        {"a logpoint",
         "",
         "",
         "g3={g3} s2={s2}",
         {},
         {"g3=1 s2=yes\n", "g3=2 s2=yes\n", "g3=3 s2=yes\n", "g3=4 s2=yes\n", "g3=5 s2=yes\n",
          "g3=6 s2=yes\n"}},
        {"a logpoint with a condition", "g3 >= 5", "", "at {g3}", {}, {"at 5\n", "at 6\n"}},
    };
    for (const Case& row : cases) {
        // The row's index makes the folder name distinct. It comes from the row's address, so
        // `row` must stay a reference into `cases`; a copy would lie outside the vector.
        Project p(std::string("dap_cond_") + std::to_string(&row - cases.data()));
        DapClient c({"--source-project", p.dir.string(), p.game.Dir().string()});
        Json bp = Args({{"line", p.jumpLine}});
        if (*row.condition) bp.Set("condition", row.condition);
        if (*row.hitCondition) bp.Set("hitCondition", row.hitCondition);
        if (row.logMessage) bp.Set("logMessage", row.logMessage);
        std::vector<Json> answers;
        Begin(c, {{"setBreakpoints", p.SetBreakpoints(bp)}}, &answers);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_TRUE(answers[0]["body"]["breakpoints"].Items().at(0).Flag("verified"))
            << row.what << ": " << answers[0].Dump();
        Played played = PlayToTheEnd(c);
        EXPECT_EQ(played.stops, row.stops) << row.what;
        std::vector<std::string> logged;
        // rfind with position 0 tests for a prefix. Lines starting with "[result]", the caption of
        // the script's own box, are dropped; what remains must be the logpoint's lines, and none
        // at all in the rows without a logpoint.
        for (const std::string& o : played.outputs)
            if (o.rfind("[result]", 0) != 0) logged.push_back(o);
        EXPECT_EQ(logged, row.logged) << row.what;
        EXPECT_EQ(played.exitCode, 0) << row.what;
        c.Request("disconnect");
        EXPECT_EQ(c.Wait(), 0) << row.what;
    }
}

// One game and one client take all the bad breakpoints in turn before configurationDone. Each must
// come back unverified with a message naming the problem, and the game must then play through
// without a stop.
TEST(DebuggerPromises, WhatCannotBeCarriedOutIsRefusedWithTheReason) {
    struct Case {
        const char* field;
        const char* text;
        const char* messageHas;
    };
    const std::vector<Case> cases = {
        {"condition", "g3 ==", "condition:"},          {"condition", "g99 == 1", "no variable g99"},
        {"condition", "g3 == \"x\"", "compares only"}, {"condition", "q < 1", "unexpected"},
        {"hitCondition", "> lots", "hitCondition:"},   {"hitCondition", "% 0", "hitCondition:"},
        {"logMessage", "g3 is {g3", "logMessage:"},    {"logMessage", "{nothing}", "logMessage:"},
    };
    Project p("dap_refused");
    DapClient c({"--source-project", p.dir.string(), p.game.Dir().string()});
    std::vector<std::pair<std::string, Json>> setup;
    for (const Case& row : cases) {
        Json bp = Args({{"line", p.jumpLine}});
        // The row names the field, so the same loop covers condition, hitCondition and logMessage,
        // and each breakpoint carries just one bad field.
        bp.Set(row.field, row.text);
        setup.push_back({"setBreakpoints", p.SetBreakpoints(bp)});
    }
    // An instruction breakpoint with a bad condition is refused the same way.
    setup.push_back({"setInstructionBreakpoints",
                     Args({{"breakpoints", Json::Array().Push(Args({{"instructionReference", "0:0"},
                                                                    {"condition", "(g1"}}))}})});
    std::vector<Json> answers;
    Begin(c, setup, &answers);
    // The extra answer is the instruction breakpoint's, sent last. The size is asserted because
    // the loop below pairs answers with cases by index.
    ASSERT_EQ(answers.size(), cases.size() + 1);
    for (size_t i = 0; i < answers.size(); ++i) {
        const Json& b = answers[i]["body"]["breakpoints"].Items().at(0);
        // The fallback is true, so an answer without a verified field fails the test instead of
        // passing as a refusal.
        EXPECT_FALSE(b.Flag("verified", true)) << i << ": " << answers[i].Dump();
        // The answer past the table belongs to "(g1", whose parenthesis is never closed.
        const char* has = i < cases.size() ? cases[i].messageHas : "')' expected";
        EXPECT_NE(b.Str("message").find(has), std::string::npos) << i << ": " << b.Str("message");
    }
    // None of them stops the game.
    Played played = PlayToTheEnd(c);
    EXPECT_TRUE(played.stops.empty());
    EXPECT_EQ(played.exitCode, 0);
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
}

// The breakpoint holds the script at its first pass, before ShowValueBox, so terminate meets a
// game that could not have ended by itself. The test checks both the client's view and the
// engine's own event log.
TEST(DebuggerPromises, TerminateSendsExitedThenTerminated) {
    Project p("dap_terminate");
    fs::path log = p.game.Path("dap.jsonl");
    DapClient c(
        {"--events", log.string(), "--source-project", p.dir.string(), p.game.Dir().string()});
    Begin(c, {{"setBreakpoints", p.SetBreakpoints(Args({{"line", p.jumpLine}}))}});
    ASSERT_TRUE(c.WaitEvent("stopped").IsObject());
    EXPECT_TRUE(c.Request("terminate").Flag("success"));
    std::vector<std::string> order;
    for (Json m = c.Next(); m.IsObject(); m = c.Next()) {
        // The exit code is joined to the event's name, so one comparison covers order, number and
        // code. terminated carries no exitCode, so it reads as "terminated -1" through the
        // fallback.
        if (m.Str("event") == "exited" || m.Str("event") == "terminated")
            order.push_back(m.Str("event") + " " + std::to_string(m["body"].Int("exitCode", -1)));
        if (m.Str("event") == "terminated") break;
    }
    EXPECT_EQ(order, (std::vector<std::string>{"exited 0", "terminated -1"}));
    EXPECT_TRUE(c.Request("disconnect").Flag("success"));
    EXPECT_EQ(c.Wait(), 0);
    std::string events = ReadAll(log);
    // The box's caption would be in the log had the script run on after terminate.
    EXPECT_EQ(events.find("\"caption\":\"result\""), std::string::npos) << "ended before its box";
    EXPECT_NE(events.find("\"ev\":\"exit\",\"code\":0"), std::string::npos) << events;
}

// setBreakpoints, setInstructionBreakpoints and frames give BLOCK:OFFSET;
// the older entryN:OFFSET is still taken.
TEST(DebuggerPromises, OneInstructionReferenceFormEverywhere) {
    Project p("dap_reference");
    DapClient c({"--source-project", p.dir.string(), p.game.Dir().string()});
    Begin(c, {{"setBreakpoints", p.SetBreakpoints(Args({{"line", p.jumpLine}}))}});
    ASSERT_TRUE(c.WaitEvent("stopped").IsObject());
    Json stack = c.Request("stackTrace", Args({{"threadId", 1}}));
    std::string frameRef =
        stack["body"]["stackFrames"].Items().at(0).Str("instructionPointerReference");
    // Asserted, because the older form is built below by cutting this text after its first
    // character.
    ASSERT_EQ(frameRef.rfind("0:", 0), 0u) << frameRef;
    // Sets the breakpoint again while the game is stopped on it, so the reference given for the
    // line can be compared with the one given for the frame.
    Json again = c.Request("setBreakpoints", p.SetBreakpoints(Args({{"line", p.jumpLine}})));
    EXPECT_EQ(again["body"]["breakpoints"].Items().at(0).Str("instructionReference"), frameRef);
    // Keeps everything from the colon on: "0:40" becomes "entry0:40". The answer must still use
    // the new form, whichever form the request used.
    std::string old = "entry0" + frameRef.substr(1);
    Json ib = c.Request(
        "setInstructionBreakpoints",
        Args({{"breakpoints", Json::Array().Push(Args({{"instructionReference", old}}))}}));
    const Json& placed = ib["body"]["breakpoints"].Items().at(0);
    EXPECT_TRUE(placed.Flag("verified")) << ib.Dump();
    EXPECT_EQ(placed.Str("instructionReference"), frameRef);
    // The game is still stopped at the breakpoint, so the disconnect asks for it to be ended;
    // otherwise the wait below would depend on a script that has not finished.
    EXPECT_TRUE(c.Request("disconnect", Args({{"terminateDebuggee", true}})).Flag("success"));
    EXPECT_EQ(c.Wait(), 0);
}

TEST(DebuggerPromises, LinesCountFromZeroWhenTheClientSaysSo) {
    Project p("dap_lines0");
    DapClient c({"--source-project", p.dir.string(), p.game.Dir().string()});
    std::vector<Json> answers;
    Begin(c, {{"setBreakpoints", p.SetBreakpoints(Args({{"line", p.jumpLine - 1}}))}}, &answers,
          Args({{"adapterID", "vomarin"}, {"linesStartAt1", false}, {"columnsStartAt1", false}}));
    const Json& placed = answers.at(0)["body"]["breakpoints"].Items().at(0);
    EXPECT_TRUE(placed.Flag("verified"));
    EXPECT_EQ(placed.Int("line"), p.jumpLine - 1);
    ASSERT_TRUE(c.WaitEvent("stopped").IsObject());
    Json stack = c.Request("stackTrace", Args({{"threadId", 1}}));
    const Json& top = stack["body"]["stackFrames"].Items().at(0);
    EXPECT_EQ(top.Int("line"), p.jumpLine - 1);
    EXPECT_EQ(top.Int("column"), 0);
    c.Request("disconnect", Args({{"terminateDebuggee", true}}));
    EXPECT_EQ(c.Wait(), 0);
}

// A project written from another version of the archive (or one that
// records no archive) leaves every breakpoint unverified, saying why.
TEST(DebuggerPromises, AProjectOfAnotherArchiveLeavesBreakpointsUnverified) {
    // The two flags say how the project is made to disagree with the game; with both false the row
    // is the control that shows the breakpoint does verify on a matching archive.
    struct Case {
        const char* what;
        bool otherArchive;
        bool dropHash;
        // Null means that the breakpoint is expected to verify.
        const char* messageHas;
    };
    for (Case row : {Case{"another archive", true, false, "another"},
                     Case{"no hash recorded", false, true, "records no archive hash"},
                     Case{"the same archive", false, false, nullptr}}) {
        Project p(std::string("dap_mismatch_") + (row.otherArchive ? "a"
                                                  : row.dropHash   ? "b"
                                                                   : "c"));
        std::string list = ReadAll(p.dir / "project.txt");
        // The hash must be the first line, since the row without a hash is made by cutting the
        // text up to the first newline.
        ASSERT_EQ(list.rfind("# archive fnv1a64:", 0), 0u) << list;
        if (row.dropHash) p.game.WriteFile("project/project.txt", list.substr(list.find('\n') + 1));
        // The game changes (one more command), the project stays.
        if (row.otherArchive) p.game.AddScripts({std::string(kScript) + "        EndTask\n"});
        // The engine starts only after the project or the archive was changed, so it meets the
        // mismatch from the beginning.
        DapClient c({"--source-project", p.dir.string(), p.game.Dir().string()});
        std::vector<Json> answers;
        Begin(c,
              {{"setBreakpoints", p.SetBreakpoints(Args({{"line", p.jumpLine}}))},
               {"setFunctionBreakpoints",
                Args({{"breakpoints", Json::Array().Push(Args({{"name", "L_0000"}}))}})}},
              &answers);
        const Json& b = answers.at(0)["body"]["breakpoints"].Items().at(0);
        if (row.messageHas) {
            EXPECT_FALSE(b.Flag("verified", true)) << row.what;
            EXPECT_NE(b.Str("message").find(row.messageHas), std::string::npos)
                << row.what << ": " << b.Str("message");
            // A breakpoint by label name depends on the project as well, so it has to give the
            // same reason as the one by line.
            const Json& f = answers.at(1)["body"]["breakpoints"].Items().at(0);
            EXPECT_NE(f.Str("message").find(row.messageHas), std::string::npos) << row.what;
        } else {
            EXPECT_TRUE(b.Flag("verified")) << row.what << ": " << b.Dump();
        }
        c.Request("disconnect", Args({{"terminateDebuggee", true}}));
        c.Wait();
    }
}

TEST(DebuggerPromises, DisassembleGivesInstructionsAroundAReference) {
    Project p("dap_disassemble");
    DapClient c({"--source-project", p.dir.string(), p.game.Dir().string()});
    // The handshake is written out instead of using Begin, because the capabilities in the
    // initialize answer are checked here.
    Json init = c.Request("initialize", Args({{"adapterID", "vomarin"}}));
    EXPECT_TRUE(init["body"].Flag("supportsDisassembleRequest"));
    EXPECT_TRUE(init["body"].Flag("supportsLoadedSourcesRequest"));
    EXPECT_TRUE(init["body"].Flag("supportsConditionalBreakpoints"));
    EXPECT_TRUE(init["body"].Flag("supportsHitConditionalBreakpoints"));
    EXPECT_TRUE(init["body"].Flag("supportsLogPoints"));
    c.WaitEvent("initialized");
    c.Request("launch");
    c.Request("setBreakpoints", p.SetBreakpoints(Args({{"line", p.jumpLine}})));
    c.Request("configurationDone");
    ASSERT_TRUE(c.WaitEvent("stopped").IsObject());
    Json stack = c.Request("stackTrace", Args({{"threadId", 1}}));
    std::string ref = stack["body"]["stackFrames"].Items().at(0).Str("instructionPointerReference");
    // The frame stands at JumpIfLess, the script's fifth command. An offset of -4 starts at the
    // first command, and seven instructions reach exactly to the last, which puts the frame's own
    // one at index 4.
    Json d = c.Request("disassemble", Args({{"memoryReference", ref},
                                            {"instructionOffset", -4},
                                            {"instructionCount", 7},
                                            {"resolveSymbols", true}}));
    ASSERT_TRUE(d.Flag("success")) << d.Dump();
    const std::vector<Json>& list = d["body"]["instructions"].Items();
    ASSERT_EQ(list.size(), 7u);
    // CheckVersion, AssignText, Assign, AddTo (the loop's label), JumpIfLess, ShowValueBox,
    // EndAllTasks.
    std::vector<std::string> names;
    // Only the command's name is kept. For a command without operands find gives npos, and substr
    // then takes the whole text.
    for (const Json& i : list)
        names.push_back(i.Str("instruction").substr(0, i.Str("instruction").find(' ')));
    EXPECT_EQ(names, (std::vector<std::string>{"CheckVersion", "AssignText", "Assign", "AddTo",
                                               "JumpIfLess", "ShowValueBox", "EndAllTasks"}));
    EXPECT_EQ(list[4].Str("address"), ref);
    EXPECT_EQ(list[4].Int("line"), p.jumpLine);
    EXPECT_EQ(list[4]["location"].Str("name"), "entry0.asm");
    // The loop's label is the project's name for AddTo's place.
    std::string label = list[3].Str("symbol");
    EXPECT_FALSE(label.empty()) << list[3].Dump();
    // The symbol must be a label that the generated source defines, not just some name, so the
    // text is searched for it with its colon.
    EXPECT_NE(p.source.find(label + ":"), std::string::npos) << label;
    // Before the block's start: fillers.
    Json before = c.Request(
        "disassemble",
        Args({{"memoryReference", ref}, {"instructionOffset", -6}, {"instructionCount", 3}}));
    // Offsets -6 and -5 lie before the block's first command and -4 is CheckVersion, so the three
    // entries are two fillers and then the command. The count asked for is kept even where no code
    // exists.
    const std::vector<Json>& fill = before["body"]["instructions"].Items();
    ASSERT_EQ(fill.size(), 3u);
    EXPECT_EQ(fill[0].Str("presentationHint"), "invalid");
    EXPECT_EQ(fill[2].Str("instruction").rfind("CheckVersion", 0), 0u) << fill[2].Dump();
    // The first is not of the BLOCK:OFFSET form; the second is, but names block 12 in a game with
    // a single script. Both must fail the request.
    for (const char* bad : {"nowhere", "12:0"}) {
        Json r =
            c.Request("disassemble", Args({{"memoryReference", bad}, {"instructionCount", 1}}));
        EXPECT_FALSE(r.Flag("success", true)) << bad;
    }
    c.Request("disconnect", Args({{"terminateDebuggee", true}}));
    EXPECT_EQ(c.Wait(), 0);
}

// Without a project: frames, loadedSources and source give the listing of
// the block in memory.
TEST(DebuggerPromises, WithoutAProjectTheBlocksListingIsTheSource) {
    GameFolder game("dap_listing");
    game.AddScripts({kScript});
    DapClient c({game.Dir().string()});
    ASSERT_TRUE(c.Request("initialize").Flag("success"));
    ASSERT_TRUE(c.Request("launch", Args({{"stopOnEntry", true}})).Flag("success"));
    ASSERT_TRUE(c.Request("configurationDone").Flag("success"));
    ASSERT_TRUE(c.WaitEvent("stopped").IsObject());
    Json sources = c.Request("loadedSources");
    ASSERT_TRUE(sources.Flag("success")) << sources.Dump();
    // Stays 0 when no source has the name, and the assertion below then fails. In the protocol a
    // source reference above 0 means the text is fetched with a source request, not read from a
    // path.
    int64_t reference = 0;
    for (const Json& s : sources["body"]["sources"].Items())
        if (s.Str("name") == "block0.asm") reference = s.Int("sourceReference");
    ASSERT_EQ(reference, 1) << sources.Dump();
    Json text = c.Request("source", Args({{"sourceReference", Json(reference)}}));
    std::string listing = text["body"].Str("content");
    EXPECT_NE(listing.find("JumpIfLess g3, 6, L_"), std::string::npos) << listing;
    Json stack = c.Request("stackTrace", Args({{"threadId", 1}}));
    const Json& top = stack["body"]["stackFrames"].Items().at(0);
    EXPECT_EQ(top["source"].Int("sourceReference"), reference) << top.Dump();
    std::istringstream lines(listing);
    std::string line;
    // Reads as many lines as the frame's line number, which counts from 1, so `line` ends up
    // holding the frame's line.
    for (int i = 0; i < top.Int("line"); ++i) std::getline(lines, line);
    // The frame's line holds the command at the frame's offset.
    std::string offset = top.Str("instructionPointerReference").substr(2);
    char hex[16];
    // The reference gives the offset in decimal, the listing in hexadecimal with at least four
    // digits: "0:26" has to be found as 0x001A.
    std::snprintf(hex, sizeof hex, "0x%04X", unsigned(std::stoul(offset)));
    EXPECT_NE(line.find(hex), std::string::npos) << line << " for " << offset;
    EXPECT_FALSE(c.Request("source", Args({{"sourceReference", 7}})).Flag("success", true));
    c.Request("disconnect", Args({{"terminateDebuggee", true}}));
    EXPECT_EQ(c.Wait(), 0);
}

// The port takes one client after another for the whole run.
TEST(DebuggerPromises, ThePortTakesTheNextClientAfterOneLeaves) {
    GameFolder game("dap_reattach");
    game.AddScripts({kWaiter});
    DapDoor door;
    door.port = DapClient::FreePort();
    ASSERT_GT(door.port, 0);
    DapClient c(door, {game.Dir().string()});
    ASSERT_TRUE(c.Request("initialize").Flag("success"));
    ASSERT_TRUE(c.Request("attach").Flag("success"));
    ASSERT_TRUE(c.Request("configurationDone").Flag("success"));
    // Join takes the place of the client from the round before, so rounds 0 and 2 replace one that
    // said nothing and round 1 one that disconnected with the game left running. Each new client
    // must repeat the whole handshake.
    for (int round = 0; round < 3; ++round) {
        // The client leaves without a word (or with a disconnect); the game runs on.
        if (round == 1) c.Request("disconnect", Args({{"terminateDebuggee", false}}));
        ASSERT_TRUE(c.Join(door)) << "round " << round << ": the port is closed";
        ASSERT_TRUE(c.Request("initialize").Flag("success")) << round;
        ASSERT_TRUE(c.Request("attach").Flag("success")) << round;
        EXPECT_TRUE(c.Request("configurationDone").Flag("success")) << round;
        // Pausing shows that the new client really controls the game, not just that the port
        // answers. The continue at the end of the round leaves the script waiting again for the
        // next client.
        EXPECT_TRUE(c.Request("pause", Args({{"threadId", 1}})).Flag("success")) << round;
        Json stopped = c.WaitEvent("stopped");
        ASSERT_TRUE(stopped.IsObject()) << round;
        EXPECT_EQ(stopped["body"].Str("reason"), "pause") << round;
        EXPECT_TRUE(c.Request("continue").Flag("success")) << round;
    }
    EXPECT_TRUE(c.Request("terminate").Flag("success"));
    EXPECT_TRUE(c.WaitEvent("exited").IsObject());
    EXPECT_TRUE(c.WaitEvent("terminated").IsObject());
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
}

// A port's client without the token is refused and shown out; the token the
// engine printed (or was given) lets the next one in.
TEST(DebuggerPromises, APortClientWithoutTheTokenIsRefused) {
    GameFolder game("dap_token");
    game.AddScripts({kWaiter});
    DapDoor door;
    door.port = DapClient::FreePort();
    door.token = "";  // the engine makes one and prints it
    // The token is read back from this file further down, so the engine's error output has to be
    // kept.
    door.stderrFile = game.Path("stderr.txt").string();
    DapClient c(door, {game.Dir().string()});
    struct Case {
        const char* what;
        const char* command;
        Json args;
        const char* messageHas;
        // True where the engine must end the connection after the refusal; a request that merely
        // comes too early is refused without that.
        bool shownOut;
    };
    const std::vector<Case> cases = {
        {"a request before the token", "evaluate", Args({{"expression", "[0:0] = 7"}}), "token",
         false},
        {"launch without a token", "launch", Json::Object(), "token", true},
        {"attach with a wrong token", "attach", Args({{"token", "0123456789abcdef"}}),
         "does not match", true},
    };
    for (const Case& row : cases) {
        // Each row starts on a new connection, because a row before it may have been shown out.
        ASSERT_TRUE(c.Join(door)) << row.what;
        c.UseToken("");
        ASSERT_TRUE(c.Request("initialize").Flag("success")) << row.what;
        Json r = c.Request(row.command, row.args);
        EXPECT_FALSE(r.Flag("success", true)) << row.what;
        EXPECT_NE(r.Str("message").find(row.messageHas), std::string::npos)
            << row.what << ": " << r.Str("message");
        if (row.shownOut) {
            EXPECT_FALSE(c.Next(2000).IsObject()) << row.what << ": the connection stays open";
        }
    }
    std::string err = ReadAll(door.stderrFile);
    size_t at = err.find("token ");
    ASSERT_NE(at, std::string::npos) << err;
    // Skips the six characters of "token " and takes the next 32. A shorter token would draw in
    // the character after it, such as a newline, and fail the check for hexadecimal digits.
    std::string token = err.substr(at + 6, 32);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    ASSERT_TRUE(c.Join(door));
    c.UseToken(token);
    ASSERT_TRUE(c.Request("initialize").Flag("success"));
    EXPECT_TRUE(c.Request("launch").Flag("success"));
    EXPECT_TRUE(c.Request("configurationDone").Flag("success"));
    EXPECT_TRUE(c.Request("terminate").Flag("success"));
    EXPECT_TRUE(c.WaitEvent("exited").IsObject());
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
}

// The Unix socket: in a private folder only, reached without a token.
TEST(DebuggerPromises, TheUnixSocketServesInAPrivateFolder) {
    GameFolder game("dap_socket");
    game.AddScripts({kScript});
    // A socket's path is short (108 bytes): the test's own folder in /tmp.
    char name[] = "/tmp/vomarin-dap-test-XXXXXX";
    // mkdtemp writes the real name over the X's, so `name` is a writable array and not a pointer
    // to a literal. It creates the folder with mode 0700, which gives the private folder this test
    // needs.
    ASSERT_NE(::mkdtemp(name), nullptr);
    fs::path folder = name;
    // Removes the folder also when an ASSERT leaves the test early. It is declared before the
    // client and so destroyed after it, and the error_code form of remove_all reports failures
    // without throwing from the destructor.
    struct RemoveFolder {
        fs::path path;
        ~RemoveFolder() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } removeFolder{folder};
    DapDoor door;
    door.socket = (folder / "dap.sock").string();
    door.token = "";
    DapClient c(door, {game.Dir().string()});
    struct stat st {};
    // lstat looks at the entry itself, so a symbolic link to a socket would not pass as one.
    ASSERT_EQ(::lstat(door.socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // 077 selects the rights of group and others: mode 0600 leaves 0, while 0660 leaves 060 and
    // fails.
    EXPECT_EQ(st.st_mode & 077, 0u) << "the socket is the user's alone";
    ASSERT_TRUE(c.Request("initialize").Flag("success"));
    ASSERT_TRUE(c.Request("launch").Flag("success"));
    ASSERT_TRUE(c.Request("configurationDone").Flag("success"));
    // No breakpoint is set, so the script plays through to its end without help from the client.
    EXPECT_EQ(c.WaitEvent("exited")["body"].Int("exitCode", -1), 0);
    c.Request("disconnect");
    EXPECT_EQ(c.Wait(), 0);
    EXPECT_FALSE(fs::exists(door.socket)) << "the socket goes with the run";

    // A folder others may enter is refused, with a line, before anything listens.
    fs::path open = folder / "open";
    fs::create_directories(open);
    // The mode is set in a step of its own, with replace, because the rights a new folder gets
    // depend on the umask. The result is 0755: others can enter the folder but not write in it.
    fs::permissions(open,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::replace);
    std::string err;
    int code = RunCommand(ShellQuote(BuildPath("vomarin")) + " --headless --dap-socket " +
                              ShellQuote((open / "dap.sock").string()) + " " +
                              ShellQuote(game.Dir().string()),
                          nullptr, &err);
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find("not private"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(open / "dap.sock"));
}

// The first SIGTERM, SIGINT or SIGHUP ends a run that waits for its client.
TEST(DebuggerPromises, TheFirstSignalEndsARunWaitingForItsClient) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        GameFolder game("dap_signal_" + std::to_string(signal));
        game.AddScripts({kWaiter});
        DapDoor door;
        door.port = DapClient::FreePort();
        // The engine is started but no client connects, which keeps it in the wait this test
        // interrupts.
        door.connect = false;
        door.stderrFile = game.Path("stderr.txt").string();
        DapClient c(door, {game.Dir().string()});
        // Polls for up to 250 times 20 ms, five seconds, until the engine says that it waits. A
        // signal sent before that would test the start of the engine and not its wait.
        for (int i = 0; i < 250 && ReadAll(door.stderrFile).find("waiting") == std::string::npos;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_NE(ReadAll(door.stderrFile).find("waiting"), std::string::npos);
        auto start = std::chrono::steady_clock::now();
        c.Signal(signal);
        int code = c.Wait(5000);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        EXPECT_EQ(code, 0) << "signal " << signal << " (-1: still running or killed)";
        // Tighter than the five seconds allowed above: an engine that ends after three seconds
        // gives code 0 but still fails here.
        EXPECT_LT(ms, 2000) << "signal " << signal;
    }
    // Over standard input too, before configurationDone.
    GameFolder game("dap_signal_stdio");
    game.AddScripts({kWaiter});
    DapClient c({game.Dir().string()});
    ASSERT_TRUE(c.Request("initialize").Flag("success"));
    // The client is connected and initialized but has sent neither launch nor configurationDone,
    // so the engine is still waiting for it when the signal comes.
    c.Signal(SIGTERM);
    EXPECT_EQ(c.Wait(5000), 0);
}

}  // namespace
