// The per-game folder on Windows: %LOCALAPPDATA%/Vomarin/<game id>/, holding
// the same files as on other systems, so a player can carry them over.
#include "platform/shared/game_data_folder.h"
#include "platform/windows/known_folders.h"

std::string GameDataFolder(std::string_view gameId) {
    std::string id(gameId.empty() ? std::string_view("vomarin") : gameId);
    // A name is one path component: no separators, no "." or "..", nothing
    // Windows refuses in a name.
    for (char& c : id)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
            c == '>' || c == '|')
            c = '_';
    if (id == "." || id == "..") id = "_";
    return DataRootFolder() + id + "/";
}

std::string DataRootFolder() {
    std::string base = LocalAppDataFolder();
    return (base.empty() ? std::string(".") : base) + "/Vomarin/";
}

bool EnsureDataFolder(const std::string& folder) {
    return MakeFolders(folder);
}
