// What confines a game's files on every system: the folders a host opens them
// in and the words of a refusal. The opens themselves are the system's
// (confined_files.cpp here, platform/windows/confined_files_windows.cpp there).
#include "platform/shared/confined_files.h"

#include <unistd.h>

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        // Leaving -1 in `other` means its destructor closes nothing, so one object alone owns the
        // descriptor.
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (fd_ >= 0) ::close(fd_);
}

const char* DescribeRefusal(Refusal refusal) {
    switch (refusal) {
        case Refusal::None:
            return "opened";
        case Refusal::Missing:
            return "does not exist";
        case Refusal::Outside:
            return "leads outside the game folder";
        case Refusal::NotRegular:
            return "is not a regular file";
        case Refusal::Failed:
            return "cannot be opened";
    }
    return "cannot be opened";
}

ConfinedFolder::ConfinedFolder(std::string path) : path_(std::move(path)) {
    // An empty path means the current folder. This test has to come first, since back() on an
    // empty string is undefined.
    if (path_.empty()) path_ = "./";
    if (path_.back() != '/') path_ += '/';
    fd_ = OpenFolder(path_);
}

bool ConfinedFolder::Holds(std::string_view fullPath, std::string& relative) const {
    // A plain comparison of leading bytes. Because path_ ends in a slash, "game/" holds
    // "game/a.txt" but not "game2/a.txt". On false, `relative` is left as it was.
    if (fullPath.size() < path_.size() || fullPath.substr(0, path_.size()) != path_) return false;
    relative.assign(fullPath.substr(path_.size()));
    return true;
}

void GameFolders::Add(std::string_view folder) {
    // The path gets the same form the ConfinedFolder constructor gives it, so "data" and "data/"
    // compare equal and the folder is added once.
    std::string path(folder.empty() ? std::string_view("./") : folder);
    if (path.back() != '/') path += '/';
    for (const ConfinedFolder& f : folders_)
        if (f.Path() == path) return;
    folders_.emplace_back(std::move(path));
}

const ConfinedFolder* GameFolders::FolderFor(const std::string& path, std::string& relative) {
    const ConfinedFolder* best = nullptr;
    std::string rest;
    for (const ConfinedFolder& f : folders_) {
        if (!f.IsOpen() || !f.Holds(path, rest)) continue;
        // The longest matching folder wins, whatever the order of adding: with "game/" and
        // "game/save/", the path "game/save/1.dat" yields "1.dat" beneath the second.
        if (best == nullptr || f.Path().size() > best->Path().size()) {
            best = &f;
            relative = rest;
        }
    }
    if (best != nullptr) return best;
    size_t slash = path.rfind('/');
    std::string parent = slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
    // A path in no added folder is confined to its own parent: "tmp/a.txt" gives "tmp/" and
    // "a.txt". The last such parent stays open for reuse, so a returned pointer to it is good only
    // until a call needs another parent.
    if (!parent_ || parent_->Path() != parent) parent_.emplace(parent);
    relative = slash == std::string::npos ? path : path.substr(slash + 1);
    return parent_->IsOpen() ? &*parent_ : nullptr;
}

OpenResult GameFolders::OpenForReading(const std::string& path) {
    std::string relative;
    const ConfinedFolder* folder = FolderFor(path, relative);
    if (folder == nullptr) {
        OpenResult missing;
        missing.refusal = Refusal::Missing;
        return missing;
    }
    return OpenRegularFileBeneath(folder->Fd(), relative);
}

Refusal GameFolders::Write(const std::string& path, std::span<const uint8_t> bytes) {
    std::string relative;
    const ConfinedFolder* folder = FolderFor(path, relative);
    if (folder == nullptr) return Refusal::Missing;
    return WriteFileBeneath(folder->Fd(), relative, bytes);
}
