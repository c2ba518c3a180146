#include "engine/commands_window.h"
#include "engine/app_commands.h"

#include <cstring>

#include "engine/engine.h"
#include "engine/system.h"
#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"

namespace {

// Inline strings are cut at 1023 bytes into a cleared 1024-byte buffer; the
// command still goes on past the whole string.
void CopyLimited(std::array<char, 1024>& buffer, std::string_view text) {
    buffer.fill(0);
    std::memcpy(buffer.data(), text.data(), std::min<size_t>(text.size(), 1023));
}

std::string_view View(const std::array<char, 1024>& buffer) {
    return std::string_view(buffer.data(), strnlen(buffer.data(), 1023));
}

MainWindow* TheWindow(Machine& m) {
    return App(m).mainWindow.get();
}

// A var operand of this group that names no variable is ignored without an error.
void StoreIgnoringFailure(Machine& m, Operand dst, int32_t n) {
    m.StoreNumber(dst, Clamp28(n));
}

}  // namespace

uint32_t AskBoxFlags(int32_t icon, int32_t buttons, int32_t defaultButton) {
    static constexpr uint32_t kIcons[] = {0, win32::MB_ICONEXCLAMATION, win32::MB_ICONHAND,
                                          win32::MB_ICONASTERISK, win32::MB_ICONQUESTION};
    static constexpr uint32_t kButtons[] = {win32::MB_OK,          win32::MB_OKCANCEL,
                                            win32::MB_YESNO,       win32::MB_YESNOCANCEL,
                                            win32::MB_RETRYCANCEL, win32::MB_ABORTRETRYIGNORE};
    static constexpr uint32_t kDefaults[] = {0, 0, win32::MB_DEFBUTTON2, win32::MB_DEFBUTTON3};
    auto pick = [](const auto& table, int32_t i) {
        return (i >= 0 && size_t(i) < std::size(table)) ? table[i] : table[0];
    };
    return pick(kIcons, icon) | pick(kButtons, buttons) | pick(kDefaults, defaultButton);
}

int32_t AskBoxResult(int id) {
    static constexpr int kResults[] = {win32::IDOK,    win32::IDCANCEL, win32::IDABORT,
                                       win32::IDRETRY, win32::IDIGNORE, win32::IDYES,
                                       win32::IDNO};
    for (size_t i = 0; i < std::size(kResults); ++i)
        if (kResults[i] == id) return int32_t(i);
    return 0;
}

// 0x0500 SetWindowTitle: the first 1023 bytes of the inline title.
CommandResult SetWindowTitle(Machine& m) {
    std::string_view title = m.NextInlineString();
    if (MainWindow* w = TheWindow(m)) w->SetTitle(title.substr(0, 1023));
    return kContinue;
}

// 0x0501 SetWindowTitleVar
CommandResult SetWindowTitleVar(Machine& m) {
    StringVariable* s = m.StringVar(m.NextOperand());
    if (s == nullptr) return m.Fail(ErrorCode::VariableSpec);
    if (MainWindow* w = TheWindow(m)) w->SetTitle(s->View());
    return kContinue;
}

// 0x0504 RecreateWindow: a new window of this client size; the program goes on.
CommandResult RecreateWindow(Machine& m) {
    int32_t width = m.NextValue();
    int32_t height = m.NextValue();
    if (MainWindow* w = TheWindow(m)) w->Create(uint16_t(width), uint16_t(height));
    return kContinue;
}

// 0x0508 MoveWindowTo
CommandResult MoveWindowTo(Machine& m) {
    int32_t x = m.NextValue();
    int32_t y = m.NextValue();
    if (MainWindow* w = TheWindow(m)) w->MoveTo(x, y);
    return kContinue;
}

// 0x050C GetScreenMetrics: SM_CXSCREEN, SM_CYSCREEN.
CommandResult GetScreenMetrics(Machine& m) {
    Operand w = m.NextOperand(), h = m.NextOperand();
    Screen* s = m.platform.screen;
    StoreIgnoringFailure(m, w, s ? s->DesktopWidth() : 0);
    StoreIgnoringFailure(m, h, s ? s->DesktopHeight() : 0);
    return kContinue;
}

// 0x050E GetColorDepth
CommandResult GetColorDepth(Machine& m) {
    Operand bits = m.NextOperand();
    StoreIgnoringFailure(m, bits, m.platform.screen ? m.platform.screen->DesktopDepth() : 0);
    return kContinue;
}

// 0x050F GetScreenResolution: the same desktop size as GetScreenMetrics.
CommandResult GetScreenResolution(Machine& m) {
    return GetScreenMetrics(m);
}

// 0x0510 ChangeColorDepth: a virtual mode; the real desktop never changes.
CommandResult ChangeColorDepth(Machine& m) {
    int32_t bits = m.NextValue();
    Operand result = m.NextOperand();
    bool ok = m.platform.screen && m.platform.screen->SetVirtualDepth(bits);
    StoreIgnoringFailure(m, result, ok ? 0 : 1);
    return kContinue;
}

// 0x0511 ChangeScreenResolution
CommandResult ChangeScreenResolution(Machine& m) {
    int32_t width = m.NextValue();
    int32_t height = m.NextValue();
    Operand result = m.NextOperand();
    bool ok = m.platform.screen && m.platform.screen->SetVirtualResolution(width, height);
    StoreIgnoringFailure(m, result, ok ? 0 : 1);
    return kContinue;
}

// 0x0512 OpenSystem
CommandResult OpenSystem(Machine& m) {
    int32_t width = m.NextValue();
    int32_t height = m.NextValue();
    int32_t archives = m.NextValue();
    int32_t slots = m.NextValue();
    StringVariable* label = m.StringVar(m.NextOperand());
    Operand result = m.NextOperand();
    if (label == nullptr) return m.Fail(ErrorCode::VariableSpec);
    bool ok = SystemOpen(m, false, uint16_t(width), uint16_t(height), uint8_t(archives),
                         uint8_t(slots), label->View());
    StoreIgnoringFailure(m, result, ok ? 0 : 1);
    return kContinue;
}

// 0x0520 PointInRect: signed 32-bit comparisons.
CommandResult PointInRect(Machine& m) {
    Operand result = m.NextOperand();
    int64_t x = m.NextValue(), y = m.NextValue();
    int64_t left = m.NextValue(), top = m.NextValue();
    int64_t width = m.NextValue(), height = m.NextValue();
    bool inside = left <= x && x < left + width && top <= y && y < top + height;
    StoreIgnoringFailure(m, result, inside ? 1 : 0);
    return kContinue;
}

// 0x0580 SetMessageCaption
CommandResult SetMessageCaption(Machine& m) {
    std::string_view caption = m.NextInlineString();
    CopyLimited(App(m).messageCaption, caption);
    return kContinue;
}

// 0x0582 SetMessageText
CommandResult SetMessageText(Machine& m) {
    std::string_view text = m.NextInlineString();
    CopyLimited(App(m).messageText, text);
    return kContinue;
}

// A box of the game's own also speaks on the terminal: which task and script
// position opened it, and its words. They go out already in UTF-8: the terminal
// passes well-formed UTF-8 as it is, and a game's double-byte text can look
// like some (GBK's "星夜小径" does).
static void SayScriptBox(Machine& m, const char* verb, std::string_view caption,
                         std::string_view text) {
    std::string flat = ToUtf8(text, m.platform.codepage);
    for (char& c : flat)
        if (c == '\n' || c == '\r') c = ' ';
    m.Say("the game " + std::string(verb) + " in a box (task " + std::to_string(m.currentIndex) +
          ", " + m.DescribeBlock(m.Current().block) + " at offset " +
          std::to_string(m.commandOffset) + "): \"" + ToUtf8(caption, m.platform.codepage) +
          "\": \"" + flat + "\"");
}

// 0x0584 AskMessageBox: the pressed button's index; the text is emptied afterwards.
CommandResult AskMessageBox(Machine& m) {
    Operand result = m.NextOperand();
    int32_t icon = m.NextValue();
    int32_t buttons = m.NextValue();
    int32_t defaultButton = m.NextValue();
    AppState& app = App(m);
    SayScriptBox(m, "asks", View(app.messageCaption), View(app.messageText));
    int id = m.ShowBox(View(app.messageCaption), View(app.messageText),
                       AskBoxFlags(icon, buttons, defaultButton), m.platform.codepage);
    StoreIgnoringFailure(m, result, AskBoxResult(id));
    app.messageText[0] = 0;
    return kContinue;
}

// 0x0585 ShowMessageBox: both buffers set, an OK box; the text stays.
CommandResult ShowMessageBox(Machine& m) {
    std::string_view caption = m.NextInlineString();
    std::string_view text = m.NextInlineString();
    AppState& app = App(m);
    CopyLimited(app.messageCaption, caption);
    CopyLimited(app.messageText, text);
    SayScriptBox(m, "shows", View(app.messageCaption), View(app.messageText));
    m.ShowBox(View(app.messageCaption), View(app.messageText), win32::MB_OK, m.platform.codepage);
    return kContinue;
}

// 0x05A0 ChangeCursor: 0 arrow, -1 hourglass, anything else no change.
CommandResult ChangeCursor(Machine& m) {
    int32_t shape = m.NextValue();
    MainWindow* w = TheWindow(m);
    if (w && w->Handle() && (shape == 0 || shape == -1)) {
        // The backend's window records the change (the headless one in its event log).
        w->Handle()->SetCursor(shape == 0 ? CursorShape::Arrow : CursorShape::Wait);
    }
    return kContinue;
}
