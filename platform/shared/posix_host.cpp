#include "platform/shared/posix_host.h"

#include <cstdio>
#include <vector>

#include "platform/shared/codepage.h"
#include "platform/shared/host_files.h"

std::optional<std::string> PosixHost::ResolveName(std::string_view baseDirectory,
                                                  std::string_view name) {
    // Every folder a name is resolved in is one whose files may be opened.
    folders_.Add(baseDirectory);
    std::optional<std::string> path = ResolveGameName(baseDirectory, name, codepage_);
    // An absolute name or one with a `..` would leave the folder: the player
    // is told, as for a link that leads out (an empty or overlong name is
    // only a missing file).
    if (!path && NameLeavesFolder(name)) ReportRefusal("open", name, Refusal::Outside);
    return path;
}

bool PosixHost::WriteFileAtomic(const std::string& path, std::string_view name,
                                std::span<const uint8_t> bytes) {
    Refusal r = folders_.Write(path, bytes);
    // A full disk or a missing folder is the game's own box; a name the rules refuse
    // is told here.
    if (r == Refusal::Outside || r == Refusal::NotRegular) ReportRefusal("write", name, r);
    return r == Refusal::None;
}

void PosixHost::ReportRefusal(const char* what, std::string_view name, Refusal refusal) const {
    if (diagnostics_ != nullptr) {
        // The name in the game's code page, as every engine line carries it.
        diagnostics_->Say("refused to " + std::string(what) + " the game file \"" +
                          std::string(name) + "\": it " + DescribeRefusal(refusal));
        return;
    }
    std::fprintf(stderr, "vomarin: refused to %s the game file \"%s\": it %s\n", what,
                 ToUtf8(name, codepage_).c_str(), DescribeRefusal(refusal));
}

std::unique_ptr<ReadableFile> PosixHost::ReadFile(const std::string& path, std::string_view name) {
    OpenResult opened = folders_.OpenForReading(path);
    if (!opened.fd) {
        if (opened.refusal != Refusal::Missing) ReportRefusal("read", name, opened.refusal);
        return nullptr;
    }
    return ReadableFileOf(std::move(opened.fd));
}
