/*
 * Keeps the known games as one folder per game under the data root, each with a record file.
 * ListLibrary reads the records back and sorts them, LibraryLines formats that result, and
 * AddToLibrary checks a game and writes its record. The folder is named by the game's identity, so
 * adding a game again from another place updates its record instead of making a second one.
 */
#include "app/game_library.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "app/game_identity.h"
#include "platform/shared/system_clock.h"
#include "script/game_location.h"

namespace fs = std::filesystem;

std::vector<LibraryEntry> ListLibrary(const std::string& dataRoot) {
    std::vector<LibraryEntry> out;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dataRoot, ec)) {
        if (!e.is_directory(ec) || e.is_symlink(ec)) continue;
        LibraryEntry entry;
        // The slash matters: AddToLibrary builds the same form, and LibraryLines relies on it to
        // find the folder's name.
        entry.folder = e.path().string() + "/";
        entry.record = ReadGameRecord(entry.folder);
        if (entry.record.iniPath.empty()) continue;
        entry.found = fs::is_regular_file(entry.record.iniPath, ec);
        out.push_back(std::move(entry));
    }
    // Latest played first. Directory order is unspecified, so the folder name settles equal times.
    std::sort(out.begin(), out.end(), [](const LibraryEntry& a, const LibraryEntry& b) {
        if (a.record.lastPlayed != b.record.lastPlayed)
            return a.record.lastPlayed > b.record.lastPlayed;
        return a.folder < b.folder;
    });
    return out;
}

std::vector<std::string> LibraryLines(const std::vector<LibraryEntry>& entries) {
    std::vector<std::string> lines;
    for (const LibraryEntry& e : entries) {
        std::string when = "never played";
        if (e.record.lastPlayed > 0) {
            LocalTime t = SystemLocalTimeOf(int64_t(e.record.lastPlayed));
            char text[32];
            std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day,
                          t.hour, t.minute);
            when = text;
        }
        // parent_path only drops the trailing slash here: "/data/abc-12345678/" gives
        // "abc-12345678".
        const std::string id = e.record.id.empty()
                                   ? fs::path(e.folder).parent_path().filename().string()
                                   : e.record.id;
        lines.push_back(id + "  " + when + "  " +
                        (e.record.title.empty() ? std::string("(no title yet)") : e.record.title) +
                        "  " + e.record.iniPath + (e.found ? "" : "  (not found)"));
    }
    return lines;
}

bool AddToLibrary(const std::string& dataRoot, const std::string& game, Host& host,
                  std::string& added, std::string& error) {
    std::optional<GameLocation> where = LocateGame(host.ExecutablePath(), game, error);
    if (!where) return false;
    std::error_code ec;
    // This and the identity check come before the folder is created, so a refused game leaves none
    // behind.
    if (!fs::is_regular_file(where->iniPath, ec)) {
        error = "no game in " + game + ": " + where->iniPath + " is not there";
        return false;
    }
    GameIdentity identity = IdentifyGame(*where, host);
    if (identity.id.empty()) {
        error = "no game in " + game + ": the first line of " + where->iniPath +
                " names no script archive that is there" +
                (identity.archiveName.empty() ? std::string() : " (" + identity.archiveName + ")");
        return false;
    }
    // No separator is added after dataRoot, so it has to end with one.
    const std::string folder = dataRoot + identity.id + "/";
    fs::create_directories(folder, ec);
    // Reading the old record first keeps its title and last played time; only id and iniPath are
    // replaced.
    GameRecord r = ReadGameRecord(folder);
    r.id = identity.id;
    // Made absolute so that the record does not depend on the working directory; if that fails,
    // the located path is kept as it is.
    fs::path ini = fs::absolute(where->iniPath, ec);
    r.iniPath = ec ? where->iniPath : ini.lexically_normal().string();
    if (!WriteGameRecord(folder, r)) {
        error = "cannot write " + folder + kGameRecordFile;
        return false;
    }
    added = identity.id + "  " + r.iniPath;
    return true;
}
