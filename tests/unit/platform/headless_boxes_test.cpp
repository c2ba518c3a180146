#include "platform/headless/headless_boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/platform/capturing_log.h"

using namespace win32;

namespace {

struct BoxCase {
    uint32_t flags;
    int defaultAnswer;
};

// Every button set with every default-button flag: the default is the first,
// second or third button, the first when the set is shorter.
constexpr BoxCase kDefaults[] = {
    {MB_OK, IDOK},
    {MB_OK | MB_DEFBUTTON2, IDOK},
    {MB_OK | MB_DEFBUTTON3, IDOK},
    {MB_OKCANCEL, IDOK},
    {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
    {MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
    {MB_ABORTRETRYIGNORE, IDABORT},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
    {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
    {MB_YESNOCANCEL, IDYES},
    {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
    {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
    {MB_YESNO, IDYES},
    {MB_YESNO | MB_DEFBUTTON2, IDNO},
    {MB_YESNO | MB_DEFBUTTON3, IDYES},
    {MB_RETRYCANCEL, IDRETRY},
    {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
    {MB_RETRYCANCEL | MB_DEFBUTTON3, IDRETRY},
    {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},  // the icon does not matter
};

TEST(HeadlessBoxes, WithoutAnswersEveryBoxReturnsItsDefault) {
    for (const auto& c : kDefaults) {
        CapturingLog log;
        HeadlessBoxes boxes(log, {});
        EXPECT_EQ(boxes.Show("c", "t", c.flags, 932, false), c.defaultAnswer)
            << "flags 0x" << std::hex << c.flags;
    }
}

TEST(HeadlessBoxes, AnswersOutsideTheSetFallBackToTheDefault) {
    // Each set is offered every id 1-7: its own buttons are pressed as given,
    // any other id gives the default button.
    for (const auto& c : kDefaults) {
        for (int id = IDOK; id <= IDNO; ++id) {
            CapturingLog log;
            HeadlessBoxes boxes(log, {id});
            int expected = BoxHasButton(c.flags, id) ? id : c.defaultAnswer;
            EXPECT_EQ(boxes.Show("c", "t", c.flags, 932, true), expected)
                << "flags 0x" << std::hex << c.flags << " answer " << std::dec << id;
        }
    }
}

TEST(HeadlessBoxes, AnswersAreUsedInOrderOnePerBox) {
    CapturingLog log;
    HeadlessBoxes boxes(log, {IDNO, IDYES, IDCANCEL});
    EXPECT_EQ(boxes.Show("c", "t", MB_YESNO, 936, false), IDNO);
    EXPECT_EQ(boxes.Show("c", "t", MB_YESNO, 936, false), IDYES);
    // IDCANCEL cannot be pressed on an OK box: it is used up, the box says OK.
    EXPECT_EQ(boxes.Show("c", "t", MB_OK, 936, false), IDOK);
    EXPECT_EQ(boxes.Show("c", "t", MB_YESNO | MB_DEFBUTTON2, 936, false), IDNO);
}

TEST(HeadlessBoxes, LogsTextsInUtf8FromTheBoxCodePage) {
    CapturingLog log;
    HeadlessBoxes boxes(log, {});
    // "起動エラー" in Shift-JIS, and 中文 in GBK.
    boxes.Show("\x8B\x4E\x93\xAE\x83\x47\x83\x89\x81\x5B", "x", MB_OK | MB_ICONHAND, 932, false);
    boxes.Show("\xD6\xD0", "\xCE\xC4", MB_OKCANCEL, 936, false);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0],
              "messagebox caption=\xE8\xB5\xB7\xE5\x8B\x95\xE3\x82\xA8\xE3\x83\xA9\xE3\x83\xBC "
              "text=x flags=16 answer=1");
    EXPECT_EQ(log.lines[1], "messagebox caption=\xE4\xB8\xAD text=\xE6\x96\x87 flags=1 answer=1");
}

}  // namespace
