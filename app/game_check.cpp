/*
 * Checks a game's files in the order a start needs them and stops at the first problem. Each step
 * builds on the one before: the path leads to one .ini, its first line to an archive, and the
 * archive to an identity. What was learned before a failure stays in the result.
 */
#include "app/game_check.h"

#include <filesystem>
#include <system_error>

#include "engine/startup.h"

namespace fs = std::filesystem;

GameCheck CheckGame(const std::string& path, Host& host) {
    GameCheck check;
    std::error_code ec;
    const fs::path given(path);
    if (fs::is_directory(given, ec)) {
        // Counted only for a folder: a .ini named directly is accepted even when others lie beside
        // it.
        check.inis = IniFilesIn(path);
        if (check.inis.empty()) {
            check.problem = GameProblem::NoIni;
            return check;
        }
        if (check.inis.size() > 1) {
            check.problem = GameProblem::SeveralInis;
            return check;
        }
    } else if (!fs::is_regular_file(given, ec)) {
        check.problem = GameProblem::NotThere;
        return check;
    }
    std::string error;
    std::optional<GameLocation> where = LocateGame(host.ExecutablePath(), path, error);
    if (!where) {
        check.problem = GameProblem::NoIni;
        return check;
    }
    check.location = *where;
    // A .ini that does not open leaves archiveName empty, so it ends in the same problem as an
    // empty first line.
    TextFile ini;
    if (ini.Open(host.ReadFile(where->iniPath, where->baseName + ".ini")))
        check.archiveName = ini.NextLine().value_or("");
    if (check.archiveName.empty()) {
        check.problem = GameProblem::NoArchiveNamed;
        return check;
    }
    std::optional<std::string> archive = host.ResolveName(where->baseDirectory, check.archiveName);
    if (!archive || !fs::is_regular_file(*archive, ec)) {
        check.problem = GameProblem::ArchiveMissing;
        return check;
    }
    check.identity = IdentifyGame(*where, host);
    if (check.identity.id.empty()) check.problem = GameProblem::ArchiveUnreadable;
    return check;
}
