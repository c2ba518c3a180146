// The backlog's pages: what a task shows between two waits for the player,
// the speaker line a game draws at once above words it reveals, the texts
// nobody reads as a message (a button's label), and the 200 pages it keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/player/backlog.h"
#include "app/player/reading_assists.h"
#include "platform/win32_ids.h"
#include "tests/unit/app/shell_fixture.h"
#include "text/text_state.h"

namespace {

struct Shown {
    std::string text;
    bool revealed = false;
    bool newPage = false;
    bool onScreen = true;
    uint8_t task = 0;
    uint32_t offset = 0;
};

// The pages as "speaker|line/line", one per entry.
std::vector<std::string> Pages(const std::vector<Shown>& shown) {
    Backlog backlog;
    for (const Shown& s : shown) {
        ShownMessage msg;
        msg.task = s.task;
        msg.text = s.text;
        msg.revealed = s.revealed;
        msg.newPage = s.newPage;
        msg.archive = "scripts.arc";
        msg.offset = s.offset;
        backlog.Shown(msg, s.onScreen);
    }
    std::vector<std::string> pages;
    for (const BacklogEntry& e : backlog.Entries()) {
        std::string page = e.speaker.text + "|";
        for (size_t i = 0; i < e.lines.size(); ++i) page += (i ? "/" : "") + e.lines[i].text;
        pages.push_back(page);
    }
    return pages;
}

struct PageCase {
    const char* name;
    std::vector<Shown> shown;
    std::vector<std::string> pages;
};

TEST(Backlog, PagesAndSpeakers) {
    const PageCase cases[] = {
        {"a name at once, then revealed words",
         {{"Yuki", false, true}, {"Hello.", true}, {"Nice day.", true}},
         {"Yuki|Hello./Nice day."}},
        {"every page starts after a wait",
         {{"One.", true, true}, {"Two.", true, true}, {"Three.", true}},
         {"|One.", "|Two./Three."}},
        {"everything at once: no speaker",
         {{"The end", false, true}, {"Thanks for playing", false}},
         {"|The end/Thanks for playing"}},
        {"a revealed first line is no speaker",
         {{"Said slowly.", true, true}, {"And more.", true}},
         {"|Said slowly./And more."}},
        {"a label drawn off screen is left out",
         {{"New game", false, true, false}, {"Load", false, false, false}, {"Hi.", true, true}},
         {"|Hi."}},
        {"an empty speaker leaves the words alone",
         {{"", false, true}, {"Narration.", true}},
         {"|Narration."}},
        {"control bytes dropped, a line break kept",
         {{"a\x01"
           "b\nc",
           true, true}},
         {"|ab\nc"}},
        {"two tasks keep their own pages",
         {{"A1", true, true, true, 0}, {"B1", true, true, true, 1}, {"A2", true, false, true, 0}},
         {"|A1/A2", "|B1"}},
    };
    for (const PageCase& c : cases) EXPECT_EQ(Pages(c.shown), c.pages) << c.name;
}

// A question, a menu the player leaves with Esc, the question again (the
// script asks once more), then a line chosen: one page "question/→ line".
TEST(Backlog, AQuestionAskedAgainIsOnePageAndTheChoiceIsRecorded) {
    struct Step {
        const char* shown;  // a message (new page), or nullptr for the choice
        uint32_t offset;
        const char* chosen;
    };
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> pages;
    };
    const Row rows[] = {
        {"asked again after Esc", {{"Where?", 8, nullptr}, {"Where?", 8, nullptr}}, {"|Where?"}},
        {"asked again, then chosen",
         {{"Where?", 8, nullptr}, {"Where?", 8, nullptr}, {nullptr, 0, "The lake"}},
         {"|Where?/-> The lake"}},
        {"the same words elsewhere in the script are a page of their own",
         {{"Where?", 8, nullptr}, {"Where?", 64, nullptr}},
         {"|Where?", "|Where?"}},
        {"a choice with no question before it", {{nullptr, 0, "Yes"}}, {"|-> Yes"}},
        {"an empty line chosen is nothing",
         {{"Where?", 8, nullptr}, {nullptr, 0, ""}},
         {"|Where?"}},
    };
    for (const Row& r : rows) {
        Backlog backlog;
        for (const Step& s : r.steps) {
            if (!s.shown) {
                backlog.Chosen(0, 2, s.chosen, "-> ");
                continue;
            }
            ShownMessage msg;
            msg.text = s.shown;
            msg.newPage = true;
            msg.archive = "scripts.arc";
            msg.offset = s.offset;
            backlog.Shown(msg, true);
        }
        std::vector<std::string> pages;
        for (const BacklogEntry& e : backlog.Entries()) {
            std::string page = e.speaker.text + "|";
            for (size_t i = 0; i < e.lines.size(); ++i) page += (i ? "/" : "") + e.lines[i].text;
            pages.push_back(page);
        }
        EXPECT_EQ(pages, r.pages) << r.name;
    }
}

TEST(Backlog, KeepsTheLast200PagesAndTheirPositions) {
    std::vector<Shown> shown;
    for (uint32_t i = 0; i < 205; ++i) shown.push_back({std::to_string(i), true, true, true, 0, i});
    // The newest page is still open: its next line joins it.
    shown.push_back({"more", true, false, true, 0, 999});
    std::vector<std::string> pages = Pages(shown);
    ASSERT_EQ(pages.size(), Backlog::kCapacity);
    EXPECT_EQ(pages.front(), "|5");
    EXPECT_EQ(pages.back(), "|204/more");

    Backlog backlog;
    ShownMessage name;
    name.text = "Yuki";
    name.newPage = true;
    name.offset = 10;
    ShownMessage words;
    words.text = "Hi.";
    words.revealed = true;
    words.archive = "scripts.arc";
    words.entry = 3;
    words.offset = 40;
    backlog.Shown(name, true);
    backlog.Shown(words, true);
    // The page is where its words are, not its speaker.
    const BacklogEntry& e = backlog.Entries().back();
    EXPECT_EQ(e.archive, "scripts.arc");
    EXPECT_EQ(e.entry, 3);
    EXPECT_EQ(e.offset, 40u);
}

// The key-up of a Ctrl held when the window lost the keyboard goes elsewhere:
// fast-forward ends with the focus.
TEST(ReadingAssists, LosingTheKeyboardEndsFastForward) {
    ShellMachine sm;
    SetUpReadingAssists(*sm.m, {});
    EXPECT_TRUE(ReadingAssistsTake(*sm.m, {win32::WM_KEYDOWN, win32::VK_CONTROL, 1}));
    PaceFrame(*sm.m);
    EXPECT_TRUE(sm.m->pace.skip);
    EXPECT_FALSE(ReadingAssistsTake(*sm.m, {win32::WM_KILLFOCUS, 0, 0}));
    PaceFrame(*sm.m);
    EXPECT_FALSE(sm.m->pace.skip);
}

}  // namespace
