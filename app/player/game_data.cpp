/*
 * Moves a game's files out of a folder it may have shared with others, and keeps a small text
 * record per game. The move first classifies the files, then renames those that may go and reports
 * the rest with a reason instead of failing. The record is written and read as key=value lines, so
 * a key added to FormatGameRecord needs its branch in ParseGameRecord.
 */
#include "app/player/game_data.h"

#include <filesystem>
#include <sstream>
#include <system_error>

#include "engine/snapshot.h"
#include "platform/shared/host_files.h"
#include "platform/shared/player_files.h"

namespace fs = std::filesystem;

namespace {

// Unknown covers both a snapshot that cannot be read and a file that is no snapshot;
// Entry::snapshot tells the two apart.
enum class Owner { Ours, Other, Unknown };

// A snapshot's owner from its header.
Owner SnapshotOwner(const fs::path& file, const std::string& gameName, uint64_t archiveHash) {
    std::vector<uint8_t> bytes;
    std::string error;
    SnapshotHeader header;
    if (!ReadSnapshotFile(file.string(), bytes, error) ||
        !ReadSnapshotHeader(bytes, nullptr, header, error))
        return Owner::Unknown;
    return header.game == gameName && header.archiveHash == archiveHash ? Owner::Ours
                                                                        : Owner::Other;
}

}  // namespace

DataFolderMove MoveOldDataFolder(const std::string& oldFolder, const std::string& newFolder,
                                 const std::string& gameName, uint64_t archiveHash) {
    DataFolderMove result;
    std::error_code ec;
    // Only a real folder: a link there is left as the player made it.
    // (Without its last '/': with it the status is the link's target's.)
    const fs::path old = fs::path(oldFolder).parent_path();
    // `old` is the folder itself only because oldFolder ends in '/': for "/a/game" parent_path
    // would give "/a".
    if (oldFolder == newFolder || !fs::is_directory(fs::symlink_status(old, ec))) return result;
    struct Entry {
        fs::path path;
        bool snapshot;
        Owner owner;
    };
    // The files are listed before one is moved: a foreign snapshot met last still has to hold back
    // save files met first.
    std::vector<Entry> entries;
    bool shared = false;
    for (const fs::directory_entry& e : fs::directory_iterator(old, ec)) {
        // is_regular_file follows links, hence the second test. Links and subfolders passed over
        // here are not reported, yet they keep the old folder, as fs::remove deletes only an empty
        // one.
        if (!e.is_regular_file(ec) || e.is_symlink(ec)) continue;
        const bool snapshot = e.path().extension() == ".snap";
        const Owner owner =
            snapshot ? SnapshotOwner(e.path(), gameName, archiveHash) : Owner::Unknown;
        if (owner == Owner::Other) shared = true;
        entries.push_back({e.path(), snapshot, owner});
    }
    if (entries.empty()) return result;
    fs::create_directories(newFolder, ec);
    for (const Entry& e : entries) {
        const std::string name = e.path.filename().string();
        std::string why;
        if (e.snapshot && e.owner == Owner::Other)
            why = "a snapshot of another game of the same .ini name";
        else if (e.snapshot && e.owner == Owner::Unknown)
            why = "a snapshot that cannot be read";
        else if (!e.snapshot && shared)
            why = "the folder was shared with another game of the same .ini name";
        else if (fs::exists(fs::symlink_status(newFolder + name, ec)))
            why = "the new folder has its own";
        if (why.empty()) {
            // On POSIX a rename replaces a file of that name, so the existence test has to come
            // first; through symlink_status it counts a dangling link as well.
            fs::rename(e.path, newFolder + name, ec);
            if (ec) why = ec.message();
        }
        if (why.empty())
            result.moved.push_back(name);
        else
            result.left.push_back(name + ": " + why);
    }
    // Empty now: it held only this game's files.
    if (result.left.empty()) fs::remove(old, ec);
    return result;
}

std::string FormatGameRecord(const GameRecord& r) {
    // One line per value, whatever a title or a path holds.
    auto line = [](std::string_view key, std::string value) {
        // A line break kept in a title would begin a new record line: "x\nini=y" would be read
        // back as another .ini path.
        for (char& c : value)
            if (c == '\n' || c == '\r') c = ' ';
        return std::string(key) + "=" + value + "\n";
    };
    std::string text = line("id", r.id) + line("ini", r.iniPath);
    if (!r.title.empty()) text += line("title", r.title);
    return text + line("last-played", std::to_string(r.lastPlayed));
}

bool ParseGameRecord(const std::string& text, GameRecord& out) {
    out = GameRecord{};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Split at the first '=', so a value may hold more of them: "title=a=b" gives "a=b".
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "id") {
            out.id = value;
        } else if (key == "ini") {
            out.iniPath = value;
        } else if (key == "title") {
            out.title = value;
        } else if (key == "last-played") {
            char* end = nullptr;
            long long n = std::strtoll(value.c_str(), &end, 10);
            // The whole value must be a number: "12x", "-5" and an empty value leave lastPlayed as
            // it was.
            if (end != value.c_str() && *end == '\0' && n >= 0) out.lastPlayed = n;
        }
    }
    return !out.iniPath.empty();
}

GameRecord ReadGameRecord(const std::string& folder) {
    GameRecord r;
    // A player file as every other (platform/shared/player_files.h); a record
    // is a few lines, anything larger is not one.
    std::string text, why;
    // The parse result is not used, so a record without an .ini path still comes back with its
    // other values.
    if (ReadPlayerText(folder + kGameRecordFile, 64 * 1024, text, why) == PlayerRead::Read)
        ParseGameRecord(text, r);
    return r;
}

bool WriteGameRecord(const std::string& folder, const GameRecord& r) {
    const std::string text = FormatGameRecord(r);
    std::string why;
    return ReplacePlayerFile(folder + kGameRecordFile,
                             std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                             why);
}
