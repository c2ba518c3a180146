// Messages, click waits, menus and the input box as a player meets them: whole
// scripts run by the headless engine with scripted clicks, keys and typing.
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace {

// Opens a 320 x 240 window with slot 0 (the composed picture) and slot 1, a
// visible layer the text goes into; slot 2 is a black picture behind the mark.
const std::string kOpen = R"(
        AssignText s15, ""
        OpenSystem 320, 240, 1, 4, s15, g31
        CreateBitmap 0, 320, 240, 0
        CreateBitmap 1, 320, 240, 0
        CreateBitmap 2, 320, 240, 0
        SetLayers 1
        ShowLayer 1, 1
)";

struct Shot {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool Inked(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1 && y < height; ++y)
            for (int x = x0; x < x1 && x < width; ++x) {
                const uint8_t* p = &rgb[size_t(y * width + x) * 3];
                if (p[0] || p[1] || p[2]) return true;
            }
        return false;
    }
    // Columns [x0, x1) of the rows [y0, y1) that hold any non-black pixel.
    int InkedColumns(int x0, int x1, int y0, int y1) const {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += Inked(x, y0, x + 1, y1) ? 1 : 0;
        return n;
    }
};

Shot ReadShot(const std::string& path) {
    Shot s;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return s;
    image.format = PNG_FORMAT_RGB;
    s.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, s.rgb.data(), 0, nullptr)) {
        s.rgb.clear();
        return s;
    }
    s.width = int(image.width);
    s.height = int(image.height);
    return s;
}

std::vector<LoggedEvent> Boxes(const RunResult& r) {
    return r.All("messagebox");
}

TEST(TextScripts, AClickWaitHoldsTheScriptUntilTheClick) {
    GameFolder game("text_click_wait");
    game.AddScripts({kOpen + R"(
        ShowText 1, 0, "你好"
        StartCursorClickWait 1, 0, 2, 0, 0, "▼▽"
        ShowValueBox "after", 1
        EndAllTasks
)"});
    std::string shot = game.Path("before.png").string();
    RunResult r = game.Run({"--screenshot-at", "300:" + shot}, "500 lbutton\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = Boxes(r);
    ASSERT_EQ(boxes.size(), 1u) << r.stderrText;
    EXPECT_EQ(boxes[0].Str("text"), "1");
    // The click is delivered before the first frame at 500 ms; the wait ends in
    // that frame's turn and the script goes on at the next one.
    EXPECT_GE(boxes[0].Num("t"), 500);
    EXPECT_LE(boxes[0].Num("t"), 530);
    // While waiting, the message and the mark after it are on the screen.
    Shot s = ReadShot(shot);
    ASSERT_EQ(s.width, 320) << "no screenshot at " << shot;
    EXPECT_TRUE(s.Inked(0, 0, 32, 16));   // the two characters
    EXPECT_TRUE(s.Inked(32, 0, 48, 16));  // the mark
}

TEST(TextScripts, WithoutAClickTheWaitNeverEnds) {
    GameFolder game("text_click_wait_none");
    game.AddScripts({kOpen + R"(
        ShowText 1, 0, "你好"
        StartCursorClickWait 1, 0, 2, 0, 0, "▼▽"
        ShowValueBox "after", 1
        EndAllTasks
)"});
    RunResult r = game.Run({"--max-time", "3000"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(Boxes(r).empty());
}

TEST(TextScripts, AGradualRevealShowsOneCharacterPerTick) {
    GameFolder game("text_reveal");
    game.AddScripts({kOpen + R"(
        SetRevealSpeed 100
        ShowText 1, 0, "一二三四五六七八"
        ShowValueBox "revealed", 1
        Wait 2000
        EndAllTasks
)"});
    std::string early = game.Path("early.png").string(), late = game.Path("late.png").string();
    std::string hook = game.Path("hook.jsonl").string();
    RunResult r = game.Run(
        {"--texthook", hook, "--screenshot-at", "250:" + early, "--screenshot-at", "1500:" + late});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // The hook sees the whole message once, when it is shown.
    std::vector<LoggedEvent> lines;
    {
        std::string text = game.ReadFile("hook.jsonl");
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            if (auto e = ParseEventLine(text.substr(at, end - at))) lines.push_back(*e);
            at = end + 1;
        }
    }
    ASSERT_EQ(lines.size(), 1u) << game.ReadFile("hook.jsonl");
    EXPECT_EQ(lines[0].Str("text"), "一二三四五六七八");
    EXPECT_EQ(lines[0].Num("task"), 0);
    EXPECT_EQ(lines[0].Num("slot"), 1);
    // (The layer commands before it yield, so it comes a frame or two in.)
    EXPECT_LE(lines[0].Num("t"), 30);
    // Eight characters 100 ms apart, the first at once: the script goes on after
    // the last one, some 700 ms in, and not before.
    auto boxes = Boxes(r);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_GE(boxes[0].Num("t"), 700);
    EXPECT_LE(boxes[0].Num("t"), 900);
    Shot a = ReadShot(early), b = ReadShot(late);
    ASSERT_EQ(a.width, 320);
    ASSERT_EQ(b.width, 320);
    // At 250 ms three characters (16 pixels each) are out, the rest not yet.
    EXPECT_TRUE(a.Inked(32, 0, 48, 16));
    EXPECT_FALSE(a.Inked(48, 0, 128, 16));
    EXPECT_TRUE(b.Inked(112, 0, 128, 16));
}

TEST(TextScripts, TheTextHookWritesToStandardOutput) {
    GameFolder game("text_hook_stdout");
    game.AddScripts({kOpen + R"(
        ShowText 1, 0, "第一行"
        Assign g1, -12
        SetMessagePen 1, 0, 20
        ShowText 1, 0, g1
        AssignText s1, "引号\"和\\"
        ShowText 1, 0, s1
        EndAllTasks
)"});
    std::string out, err;
    std::string cmd = ShellQuote(BuildPath("vomarin")) + " --headless --texthook - --config-dir " +
                      ShellQuote(game.Path("config").string()) + " " +
                      ShellQuote(game.Dir().string());
    ASSERT_EQ(RunCommand(cmd + " </dev/null", &out, &err), 0) << err;
    std::vector<std::string> texts;
    size_t at = 0;
    while (at < out.size()) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        auto e = ParseEventLine(out.substr(at, end - at));
        ASSERT_TRUE(e) << "not a JSON line: " << out.substr(at, end - at);
        texts.push_back(e->Str("text"));
        at = end + 1;
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"第一行", "-12", "引号\"和\\"}));
}

TEST(TextScripts, AChoiceMenuAnsweredWithTheMouse) {
    GameFolder game("text_choice");
    game.AddScripts({kOpen + R"(
        SetMessageLineStep 1, 20
        BeginChoiceMenu 1, 0
        AssignText s1, "第一个选项"
        AssignText s2, "第二个选项"
        AssignText s3, "第三个选项"
        AddChoice 0, 10, 10, s1
        AddChoice 1, 10, 40, s2
        AddChoice 2, 10, 70, s3
        SetChoiceHighlightColors 0, 255, 255, 0, 0, 0, 0, 0, 0
        RunChoiceMenu g0
        ShowValueBox "chosen", g0
        EndAllTasks
)"});
    // The pointer rests on the second line, then the left button goes down there.
    RunResult r = game.Run({}, "200 move 30 48\n400 lbutton\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = Boxes(r);
    ASSERT_EQ(boxes.size(), 1u) << r.stderrText;
    EXPECT_EQ(boxes[0].Str("text"), "1");
    EXPECT_GE(boxes[0].Num("t"), 400);
}

TEST(TextScripts, AClickBesideEveryChoiceChoosesNothing) {
    GameFolder game("text_choice_miss");
    game.AddScripts({kOpen + R"(
        BeginChoiceMenu 1, 0
        AssignText s1, "第一个选项"
        AssignText s2, "第二个选项"
        AddChoice 0, 10, 10, s1
        AddChoice 1, 10, 40, s2
        RunChoiceMenu g0
        ShowValueBox "chosen", g0
        EndAllTasks
)"});
    // Below the lines the click selects nothing; the right button cancels.
    RunResult r = game.Run({}, "200 move 30 150\n300 lbutton\n600 rbutton\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = Boxes(r);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Str("text"), "255");
    EXPECT_GE(boxes[0].Num("t"), 600);
}

TEST(TextScripts, AHotspotMenuClick) {
    GameFolder game("text_hotspot");
    // Slot 2 holds the pictures: plain buttons red, hover pictures white.
    game.AddScripts({kOpen + R"(
        FillBitmapRect 2, 0, 0, 40, 20, 255, 0, 0, 255
        FillBitmapRect 2, 40, 0, 40, 20, 255, 255, 255, 255
        BeginHotspotMenu 0x07, 1
        DefineHotspot 0, 2, 100, 50, 0, 0, 40, 0, 0, 0, 40, 0, 40, 20
        DefineHotspot 1, 2, 100, 100, 0, 0, 40, 0, 0, 0, 40, 0, 40, 20
        RunHotspotMenu g0, g1
        ShowValueBox "button", g0
        EndAllTasks
)"});
    std::string hover = game.Path("hover.png").string();
    RunResult r = game.Run({"--screenshot-at", "300:" + hover}, "200 move 110 105\n400 lbutton\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = Boxes(r);
    ASSERT_EQ(boxes.size(), 1u) << r.stderrText;
    EXPECT_EQ(boxes[0].Str("text"), "1");
    Shot s = ReadShot(hover);
    ASSERT_EQ(s.width, 320);
    auto at = [&](int x, int y) { return &s.rgb[size_t(y * s.width + x) * 3]; };
    // The button under the pointer shows its hover picture, the other its plain one.
    EXPECT_EQ(at(120, 110)[1], 255);
    EXPECT_EQ(at(120, 60)[0], 255);
    EXPECT_EQ(at(120, 60)[1], 0);
}

TEST(TextScripts, ANameTypedIntoTheInputBox) {
    struct Row {
        const char* name;
        int codepage;
        const char* face;  // the input box's font slot face, "" for the default
    };
    for (const Row& row :
         std::initializer_list<Row>{{"gbk", 936, ""}, {"shift_jis", 932, "MS_Gothic"}}) {
        GameFolder game(std::string("text_input_") + row.name);
        std::string faceLine = *row.face ? std::string("AssignText s2, \"") + row.face +
                                               "\"\n        SetFontFaceFromString 3, s2\n"
                                         : "";
        game.AddScripts({kOpen + faceLine + R"(
        CreateFontNow 3
        AssignText s1, ""
        RequestTextInput 1, 3, 20, 20, s1, 16
        ShowValueBox "name", s1
        EndAllTasks
)"},
                        "scripts.arc", true, row.codepage);
        RunResult r =
            game.Run({"--codepage", std::to_string(row.codepage)}, "300 text 名字\n500 key 13\n");
        ASSERT_EQ(r.exitCode, 0) << row.name << ": " << r.stderrText;
        auto boxes = Boxes(r);
        ASSERT_EQ(boxes.size(), 1u) << row.name << ": " << r.stderrText;
        EXPECT_EQ(boxes[0].Str("text"), "名字") << row.name;
        EXPECT_GE(boxes[0].Num("t"), 500) << row.name;
    }
}

TEST(TextScripts, TheInputBoxEditsBeforeReturn) {
    GameFolder game("text_input_edit");
    game.AddScripts({kOpen + R"(
        CreateFontNow 0
        AssignText s1, "旧"
        RequestTextInput 1, 0, 20, 20, s1, 6
        ShowValueBox "name", s1
        EndAllTasks
)"});
    // Backspace takes the whole two-byte character; three fill the six bytes,
    // and a fourth would pass them and is refused.
    RunResult r = game.Run({}, "100 key 8\n200 text 甲乙丙\n400 text 丁\n600 key 13\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    auto boxes = Boxes(r);
    ASSERT_EQ(boxes.size(), 1u) << r.stderrText;
    EXPECT_EQ(boxes[0].Str("text"), "甲乙丙");
}

}  // namespace

namespace {

// The text hook's lines, whole.
std::vector<std::string> HookLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A field of a hook line as written, up to the next comma or brace ("offset" -> "36").
std::string Field(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return "(none)";
    at += key.size() + 3;
    size_t end = line[at] == '"' ? line.find('"', at + 1) + 1 : line.find_first_of(",}", at);
    if (line[at] == '[') end = line.find(']', at) + 1;
    return line.substr(at, end - at);
}

}  // namespace

// One record per thing the player reads: a message as shown (an empty one is
// nothing), a choice menu with its lines, the text typed into the input box;
// each with its task and script position.
TEST(TextScripts, TheTextHookHasOneRecordPerThingThePlayerReads) {
    GameFolder game("text_hook_records");
    game.AddScripts({kOpen + R"(
        ShowText 1, 0, "你好 #S05"
        AssignText s4, ""
        ShowText 1, 0, s4
        BeginChoiceMenu 1, 0
        AssignText s1, "甲"
        AssignText s2, "乙"
        AddChoice 0, 10, 10, s1
        AddChoice 1, 10, 40, s2
        RunChoiceMenu g0
        AssignText s3, ""
        RequestTextInput 1, 0, 20, 20, s3, 16
        EndAllTasks
)"});
    std::string hook = game.Path("hook.jsonl").string();
    // The right button leaves the menu; then a name is typed.
    RunResult r = game.Run({"--texthook", hook, "--max-time", "3000"},
                           "300 rbutton\n500 text 名字\n700 key 13\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<std::string> lines = HookLines(game.ReadFile("hook.jsonl"));
    ASSERT_EQ(lines.size(), 3u) << game.ReadFile("hook.jsonl");
    struct Expect {
        const char* kind;
        const char* text;
        const char* items;
    };
    const Expect expected[] = {
        {"\"message\"", "\"你好 \"", "(none)"},
        {"\"menu\"", "\"甲\\u000a乙\"", "[\"甲\",\"乙\"]"},
        {"\"input\"", "\"名字\"", "(none)"},
    };
    for (size_t i = 0; i < 3; ++i) {
        const std::string& line = lines[i];
        EXPECT_EQ(Field(line, "kind"), expected[i].kind) << line;
        EXPECT_EQ(Field(line, "text"), expected[i].text) << line;
        EXPECT_EQ(Field(line, "items"), expected[i].items) << line;
        EXPECT_EQ(Field(line, "task"), "0") << line;
        EXPECT_EQ(Field(line, "slot"), "1") << line;
        EXPECT_EQ(Field(line, "archive"), "\"scripts.arc\"") << line;
        EXPECT_EQ(Field(line, "entry"), "0") << line;
        EXPECT_EQ(Field(line, "block"), "0") << line;
    }
    // The positions are the commands' own, in script order.
    int message = std::stoi(Field(lines[0], "offset")), menu = std::stoi(Field(lines[1], "offset")),
        input = std::stoi(Field(lines[2], "offset"));
    EXPECT_LT(message, menu);
    EXPECT_LT(menu, input);
}
