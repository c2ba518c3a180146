/*
 * Adds to the POSIX host's file access failures armed in advance by name, and a log record of each
 * write. Arming puts the normalised name in a read list or a write list. A later access that finds
 * its own name in the matching list uses up that entry and fails without reaching PosixHost.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>

#include "platform/shared/codepage.h"

// Bytes above 0x7F pass unchanged, so multi-byte UTF-8 survives: Save\A.DAT becomes save/a.dat.
std::string NormalizeGameName(std::string_view utf8Name) {
    std::string out(utf8Name);
    for (char& c : out) {
        if (c == '\\') c = '/';
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

void HeadlessHost::FailNextWrite(std::string_view utf8Name) {
    pendingFailures_.push_back(NormalizeGameName(utf8Name));
}

void HeadlessHost::FailNextRead(std::string_view utf8Name) {
    pendingReadFailures_.push_back(NormalizeGameName(utf8Name));
}

std::unique_ptr<ReadableFile> HeadlessHost::ReadFile(const std::string& path,
                                                     std::string_view name) {
    auto it = std::find(pendingReadFailures_.begin(), pendingReadFailures_.end(),
                        NormalizeGameName(ToUtf8(name, codepage_)));
    if (it != pendingReadFailures_.end()) {
        // Erases just the entry found, so a name armed twice fails twice.
        pendingReadFailures_.erase(it);
        return nullptr;
    }
    return PosixHost::ReadFile(path, name);
}

bool HeadlessHost::WriteFileAtomic(const std::string& path, std::string_view name,
                                   std::span<const uint8_t> bytes) {
    // The game's name is bytes of its code page; the input file names it in UTF-8.
    std::string utf8 = ToUtf8(name, codepage_);
    auto it = std::find(pendingFailures_.begin(), pendingFailures_.end(), NormalizeGameName(utf8));
    bool ok;
    if (it != pendingFailures_.end()) {
        pendingFailures_.erase(it);
        ok = false;
    } else {
        ok = PosixHost::WriteFileAtomic(path, name, bytes);
    }
    // The log shows the name with its own case and separators, not the compared form.
    log_.Record("file_write", {{"name", utf8}, {"ok", ok ? 1 : 0}});
    return ok;
}
