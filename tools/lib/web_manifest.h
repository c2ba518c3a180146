#pragma once
// The web player's manifest of a game folder: the page fetches GAME/manifest.json
// and then every file it lists (platform/web/page/player.js, ?game=URL).
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// The files below `folder` as the page fetches them: paths relative to it with
// '/', sorted, regular files (and links to them) only, hidden names (".x",
// the tools' temporaries among them) and the manifest itself left out. None
// with `error` for a name the page could not ask for (not UTF-8, a control
// character) or a folder that cannot be read.
std::optional<std::vector<std::string>> ManifestFiles(const std::string& folder,
                                                      std::string& error);
// The files as ManifestFiles lists them, and every folder below `folder` the
// same way (sorted, hidden ones and links to folders left out), so the page
// makes the empty ones too.
struct ManifestEntries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
std::optional<ManifestEntries> ManifestListing(const std::string& folder, std::string& error);
// {"files": [...]} with one name a line, and "folders": [...] after it when
// there are any.
std::string ManifestJson(const std::vector<std::string>& files,
                         const std::vector<std::string>& folders = {});

// sciarc manifest GAME [OUT]: GAME is a game folder (holding a .ini) or a .ini;
// OUT defaults to manifest.json in the game folder. Returns the exit code.
int WriteWebManifest(const std::string& game, const std::string& out, std::ostream& err);
