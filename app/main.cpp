// The process entry: the command line, the game's folder, the backend, the game.
#include <cstdio>
#include <memory>
#include <string>

#include "app/backend.h"
#include "app/game_location.h"
#include "app/option_checks.h"
#include "app/options.h"
#include "app/run_game.h"
#include "platform/shared/cd_tracks.h"
#include "platform/shared/posix_host.h"

namespace {

int Fail(const std::string& error) {
    std::fprintf(stderr, "vomarin: %s\n", error.c_str());
    return 1;
}

// --list-tracks: what the CD search finds for this game, then exit.
int ListTracks(const Options& options, const GameLocation& game) {
    TrackList tracks = FindTracks(TrackFolders(options.cdDir, game.baseDirectory, ""));
    for (const std::string& line : DescribeTracks(tracks)) std::puts(line.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<Options> options = ParseOptions(argc, argv, error);
    if (!options) return Fail(error);
    if (options->help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    if (!CheckOptionFiles(*options, error)) return Fail(error);
    PosixHost host;
    std::optional<GameLocation> game = LocateGame(host.ExecutablePath(), options->game, error);
    if (!game) return Fail(error);
    if (options->listTracks) return ListTracks(*options, *game);

    std::unique_ptr<Backend> backend = options->headless
                                           ? CreateHeadlessBackend(*options, *game, error)
                                           : CreateDesktopBackend(*options, *game, error);
    if (!backend) return Fail(error);
    return RunGame(*options, *game, *backend);
}
