// The single-instance marker on Windows: a named mutex of the user's session,
// named after the game's .ini path, held while a copy of the game has its
// window; a second copy signals the first's named event, which brings its
// window to the front at the next frame, and ends. The system releases both
// when a copy ends or crashes, so nothing is left to take over.
#include <windows.h>

#include <cstdint>

#include "platform/sdl/sdl_instance.h"
#include "platform/windows/wide_text.h"

namespace {

HANDLE mutexHeld = nullptr;
HANDLE raiseEvent = nullptr;

std::wstring Named(const std::string& path, const wchar_t* kind) {
    return L"Local\\Vomarin-" + std::wstring(kind) + L"-" + WideOf(path);
}

}  // namespace

std::string InstanceMarker::PathFor(const std::string& iniPath) {
    // Names of kernel objects take no '\': the .ini's path is folded into a
    // hash, the same for every spelling of the path's case.
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : iniPath) {
        char folded = c == '\\' ? '/' : (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        h = (h ^ uint8_t(folded)) * 0x100000001b3ull;
    }
    char buf[20];
    for (int i = 0; i < 16; ++i) buf[i] = "0123456789abcdef"[(h >> (60 - 4 * i)) & 15];
    return std::string(buf, 16);
}

InstanceMarker::InstanceMarker(const std::string& iniPath) : path_(PathFor(iniPath)) {}

InstanceMarker::~InstanceMarker() {
    if (listener_ >= 0) {
        if (mutexHeld) CloseHandle(mutexHeld);
        if (raiseEvent) CloseHandle(raiseEvent);
        mutexHeld = raiseEvent = nullptr;
    }
}

bool InstanceMarker::RaiseOther() {
    if (listener_ >= 0) return false;
    HANDLE other = OpenMutexW(SYNCHRONIZE, FALSE, Named(path_, L"instance").c_str());
    if (!other) return false;
    CloseHandle(other);
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, Named(path_, L"raise").c_str())) {
        SetEvent(event);
        CloseHandle(event);
    }
    return true;
}

bool InstanceMarker::Claim() {
    if (listener_ >= 0) return true;
    HANDLE m = CreateMutexW(nullptr, FALSE, Named(path_, L"instance").c_str());
    if (!m) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(m);
        return false;
    }
    mutexHeld = m;
    raiseEvent = CreateEventW(nullptr, FALSE, FALSE, Named(path_, L"raise").c_str());
    listener_ = 0;
    return true;
}

bool InstanceMarker::TakeRaiseRequest() {
    return raiseEvent && WaitForSingleObject(raiseEvent, 0) == WAIT_OBJECT_0;
}
