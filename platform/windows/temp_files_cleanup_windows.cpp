// Engine temporaries left by a killed run, removed on Windows: a temporary
// whose process no longer runs (OpenProcess finds none, or one that has
// exited) cannot be being written. Links and junctions are never followed.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/shared/temp_files.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr int kMostEntries = 100000;

bool ProcessGone(pid_t pid) {
    HANDLE p = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!p) return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process
    DWORD code = 0;
    bool gone = GetExitCodeProcess(p, &code) && code != STILL_ACTIVE;
    CloseHandle(p);
    return gone;
}

int RemoveIn(const std::wstring& folder, int depth, int& budget) {
    WIN32_FIND_DATAW e;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &e);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int removed = 0;
    std::vector<std::wstring> subfolders;
    do {
        if (--budget < 0) break;
        std::wstring name = e.cFileName;
        if (name == L"." || name == L"..") continue;
        if (e.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (e.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (depth > 0) subfolders.push_back(name);
            continue;
        }
        pid_t owner = TempNameOwner(Utf8Of(name));
        if (owner > 0 && DWORD(owner) != GetCurrentProcessId() && ProcessGone(owner) &&
            DeleteFileW((folder + L"\\" + name).c_str()))
            ++removed;
    } while (FindNextFileW(find, &e));
    FindClose(find);
    for (const std::wstring& sub : subfolders)
        removed += RemoveIn(folder + L"\\" + sub, depth - 1, budget);
    return removed;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder, int depth) {
    int budget = kMostEntries;
    return RemoveIn(LongPathOf(folder.empty() ? "." : folder), depth, budget);
}
