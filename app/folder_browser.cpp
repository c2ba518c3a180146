/*
 * Keeps a current folder, the list of its sub-folders and a selected index in step with each
 * other. Every change of folder ends in Open, which normalises the path into folder_ and has List
 * rebuild the entries and reset the selection. EnterSelected and Up only work out the target path
 * and hand it over.
 */
#include "app/folder_browser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

FolderBrowser::FolderBrowser(const std::string& folder) {
    Open(folder);
}

void FolderBrowser::Open(const std::string& folder) {
    std::error_code ec;
    // Normalising can leave a trailing slash: "/data/games/.." becomes "/data/", which the loop
    // below cuts to "/data".
    fs::path p = fs::absolute(folder.empty() ? "/" : folder, ec).lexically_normal();
    std::string s = p.generic_string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    folder_ = s.empty() ? "/" : s;
    List();
}

void FolderBrowser::List() {
    entries_.clear();
    error_.clear();
    if (fs::path(folder_).has_relative_path()) entries_.push_back({"..", true});
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec);
    if (ec) error_ = ec.message();
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().generic_string();
        if (name.empty() || name[0] == '.') continue;
        // A separate error code, since ec ends the loop: a dangling link is passed over and the
        // listing goes on.
        std::error_code kind;
        // A link to a folder is a folder the player can open.
        if (fs::is_directory(it->path(), kind)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (std::string& n : names) entries_.push_back({std::move(n), false});
    selected_ = entries_.empty() ? -1 : 0;
}

void FolderBrowser::Select(int index) {
    if (entries_.empty()) {
        selected_ = -1;
        return;
    }
    selected_ = std::clamp(index, 0, int(entries_.size()) - 1);
}

bool FolderBrowser::Move(int step) {
    const int before = selected_;
    Select(selected_ + step);
    return selected_ != before;
}

bool FolderBrowser::EnterSelected() {
    if (selected_ < 0 || selected_ >= int(entries_.size())) return false;
    const Entry e = entries_[size_t(selected_)];
    if (e.up) return Up();
    Open((fs::path(folder_) / e.name).generic_string());
    return true;
}

bool FolderBrowser::Up() {
    fs::path p(folder_);
    if (!p.has_relative_path()) return false;
    // Going up from "/data/games" lists "/data" and selects "games". A hidden folder is not in the
    // new list, so the selection then stays on the first entry.
    const std::string left = p.filename().generic_string();
    Open(p.parent_path().generic_string());
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].up && entries_[i].name == left) selected_ = int(i);
    return true;
}
