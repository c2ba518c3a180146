// The few Win32 numbers the engine compares or hands to its scripts. Scripts
// and save data were written against these values, so they are kept exactly.
#pragma once
#include <cstdint>

namespace win32 {

// Window messages.
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_NCHITTEST = 0x0084;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_IME_COMPOSITION = 0x010F;
constexpr uint32_t WM_APP = 0x8000;  // the first number private to a program
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr int WHEEL_DELTA = 120;
// WM_MOUSEWHEEL's wParam for a turn of n notches (positive = away from the
// player): the turn in WHEEL_DELTA units in the high word.
inline uint32_t WheelWParam(int notches) {
    return uint32_t(uint16_t(int16_t(notches * WHEEL_DELTA))) << 16;
}
// Mouse-message key state while the button is down (the button messages' wParam).
constexpr uint32_t MK_LBUTTON = 0x0001;
constexpr uint32_t MK_RBUTTON = 0x0002;
// MAKELPARAM: a point as the mouse messages carry it, x in the low word, y in the high.
inline int32_t MakeLParam(int lo, int hi) {
    return int32_t(uint32_t(uint16_t(lo)) | (uint32_t(uint16_t(hi)) << 16));
}
constexpr uint32_t MM_MCINOTIFY = 0x03B9;
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 1;

// Virtual-key codes.
constexpr uint8_t VK_BACK = 0x08;
constexpr uint8_t VK_TAB = 0x09;
constexpr uint8_t VK_RETURN = 0x0D;
constexpr uint8_t VK_SHIFT = 0x10;
constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;
constexpr uint8_t VK_ESCAPE = 0x1B;
constexpr uint8_t VK_SPACE = 0x20;
constexpr uint8_t VK_PRIOR = 0x21;
constexpr uint8_t VK_NEXT = 0x22;
constexpr uint8_t VK_END = 0x23;
constexpr uint8_t VK_HOME = 0x24;
constexpr uint8_t VK_LEFT = 0x25;
constexpr uint8_t VK_UP = 0x26;
constexpr uint8_t VK_RIGHT = 0x27;
constexpr uint8_t VK_DOWN = 0x28;
constexpr uint8_t VK_INSERT = 0x2D;
constexpr uint8_t VK_DELETE = 0x2E;
constexpr uint8_t VK_F1 = 0x70;
constexpr uint8_t VK_F10 = 0x79;
constexpr uint8_t VK_F12 = 0x7B;
constexpr uint8_t VK_CLEAR = 0x0C;
constexpr uint8_t VK_PAUSE = 0x13;
constexpr uint8_t VK_CAPITAL = 0x14;
constexpr uint8_t VK_SNAPSHOT = 0x2C;
constexpr uint8_t VK_LWIN = 0x5B;
constexpr uint8_t VK_RWIN = 0x5C;
constexpr uint8_t VK_APPS = 0x5D;
constexpr uint8_t VK_NUMPAD0 = 0x60;
constexpr uint8_t VK_MULTIPLY = 0x6A;
constexpr uint8_t VK_ADD = 0x6B;
constexpr uint8_t VK_SUBTRACT = 0x6D;
constexpr uint8_t VK_DECIMAL = 0x6E;
constexpr uint8_t VK_DIVIDE = 0x6F;
constexpr uint8_t VK_NUMLOCK = 0x90;
constexpr uint8_t VK_SCROLL = 0x91;
// The punctuation keys of a US keyboard, by position.
constexpr uint8_t VK_OEM_1 = 0xBA;       // ; :
constexpr uint8_t VK_OEM_PLUS = 0xBB;    // = +
constexpr uint8_t VK_OEM_COMMA = 0xBC;   // , <
constexpr uint8_t VK_OEM_MINUS = 0xBD;   // - _
constexpr uint8_t VK_OEM_PERIOD = 0xBE;  // . >
constexpr uint8_t VK_OEM_2 = 0xBF;       // / ?
constexpr uint8_t VK_OEM_3 = 0xC0;       // ` ~
constexpr uint8_t VK_OEM_4 = 0xDB;       // [ {
constexpr uint8_t VK_OEM_5 = 0xDC;       // \ |
constexpr uint8_t VK_OEM_6 = 0xDD;       // ] }
constexpr uint8_t VK_OEM_7 = 0xDE;       // ' "

// MessageBoxA flags.
constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_OKCANCEL = 0x0001;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x0002;
constexpr uint32_t MB_YESNOCANCEL = 0x0003;
constexpr uint32_t MB_YESNO = 0x0004;
constexpr uint32_t MB_RETRYCANCEL = 0x0005;
constexpr uint32_t MB_TYPEMASK = 0x000F;
constexpr uint32_t MB_ICONHAND = 0x0010;
constexpr uint32_t MB_ICONERROR = 0x0010;
constexpr uint32_t MB_ICONQUESTION = 0x0020;
constexpr uint32_t MB_ICONEXCLAMATION = 0x0030;
constexpr uint32_t MB_ICONWARNING = 0x0030;
constexpr uint32_t MB_ICONASTERISK = 0x0040;
constexpr uint32_t MB_ICONMASK = 0x00F0;
constexpr uint32_t MB_DEFBUTTON2 = 0x0100;
constexpr uint32_t MB_DEFBUTTON3 = 0x0200;
constexpr uint32_t MB_DEFMASK = 0x0F00;

// Message box results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// System metrics of the nominal window frame. The hit-test and pointer-warp
// formulas subtract these from screen positions, so both backends report a
// window rectangle that agrees with them.
constexpr int SM_CXDLGFRAME = 3;
constexpr int SM_CYDLGFRAME = 3;
constexpr int SM_CYCAPTION = 19;

// Registry value types and results.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_MORE_DATA = 234;
constexpr long ERROR_NO_MORE_ITEMS = 259;

// Sound buffer status bits (as DirectSound reports them).
constexpr uint32_t DSBSTATUS_PLAYING = 0x1;
constexpr uint32_t DSBSTATUS_LOOPING = 0x4;

}  // namespace win32
