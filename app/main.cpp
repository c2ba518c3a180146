// The process entry: the command line, the game's folder, the backend, the game.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/backend.h"
#include "app/codepage_choice.h"
#include "app/console_diagnostics.h"
#include "app/game_identity.h"
#include "app/game_library.h"
#ifdef VOMARIN_GAME_LIBRARY
#include "app/library_window.h"
#endif
#include "app/game_settings.h"
#include "app/option_checks.h"
#include "app/options.h"
#include "app/player/preferences.h"
#include "app/run_game.h"
#include "platform/shared/cd_tracks.h"
#include "platform/shared/command_line.h"
#include "platform/shared/game_data_folder.h"
#include "platform/shared/player_files.h"
#include "platform/shared/posix_host.h"
#include "platform/shared/program_version.h"
#include "platform/shared/settings_file.h"
#include "platform/shared/standard_streams.h"
#include "script/game_location.h"
#include "tools/lib/file_bytes.h"

namespace {

// --list-tracks: what the CD search finds for this game, then exit.
int ListTracks(const Options& options, const GameLocation& game) {
    TrackList tracks = FindTracks(TrackFolders(options.cdDir, game.baseDirectory, ""));
    for (const std::string& line : DescribeTracks(tracks)) std::puts(line.c_str());
    return 0;
}

// The player's preferences of this game: its section is keyed by the game's
// identity, and the section the last release kept under the .ini's path is
// moved there and written at once (the file is replaced atomically, so the
// values are in the old section or the new one, never lost).
Preferences LoadGamePreferences(const Options& options, const GameLocation& game, Host& host,
                                ConsoleDiagnostics& diagnostics) {
    std::string warning;
    Preferences prefs = Preferences::Load(PreferencesPath(options.configDir),
                                          IdentifyGame(game, host).id, game.iniPath, warning);
    if (!warning.empty()) diagnostics.SayUtf8(warning);
    if (prefs.Migrated()) {
        if (prefs.Save())
            diagnostics.SayUtf8("the preferences of " + game.iniPath + " are now kept under [" +
                                prefs.GameSection() + "] in " + prefs.Path());
        else
            diagnostics.SayUtf8("cannot write the preferences file " + prefs.Path() +
                                "; this game's values stay under its .ini's path for now");
    }
    return prefs;
}

// A GAME folder without its one .ini: in the player's language, a box on
// the desktop (started from a file manager, nothing else would show), a line
// on stderr otherwise (in English the line before has said it).
void ExplainFolderFailure(const Options& options, ConsoleDiagnostics& diagnostics) {
    std::vector<std::string> inis = IniFilesIn(options.game);
    std::string names;
    for (const std::string& n : inis) names += (names.empty() ? "" : ", ") + n;
    const StartupFailure failure = FolderFailure(options.game, int(inis.size()), names);
    const UiLanguage language = UiLanguageOf(options);
    if (!options.headless) {
        ShowStartupFailureBox(options, failure, language);
    } else if (language != UiLanguage::English) {
        StartupFailureTexts t = DescribeStartupFailure(language, failure);
        diagnostics.SayUtf8(t.cause + " " + t.whatToDo);
    }
}

}  // namespace

int main(int argc, char** argv) {
    UseStandardStreamsAsBytes();
    CommandLineUtf8 commandLine(argc, argv);
    argc = commandLine.Count();
    argv = commandLine.Values();
    ConsoleDiagnostics diagnostics;
    auto fail = [&diagnostics](const std::string& error) {
        diagnostics.SayUtf8(error);
        return 1;
    };
    std::string error;
    std::optional<Options> options = ParseOptions(argc, argv, error);
    if (!options) return fail(error);
    if (options->help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (options->version) {
        std::puts(VersionLine("vomarin").c_str());
        return 0;
    }
    if (!CheckOptionFiles(*options, error)) return fail(error);
    if (!options->logFile.empty() && !diagnostics.OpenLog(options->logFile, error))
        return fail(error);
    diagnostics.SetTracing(options->trace);
    PosixHost host;
    if (options->listGames) {
        for (const std::string& line : LibraryLines(ListLibrary(DataRootFolder())))
            std::puts(line.c_str());
        return 0;
    }
    if (!options->addGame.empty()) {
        std::string added;
        if (!AddToLibrary(DataRootFolder(), options->addGame, host, added, error))
            return fail(error);
        std::printf("added %s\n", added.c_str());
        return 0;
    }
    std::optional<GameLocation> game = LocateGame(host.ExecutablePath(), options->game, error);
    if (!game) {
        diagnostics.SayUtf8(error);
        ExplainFolderFailure(*options, diagnostics);
        return 1;
    }
#ifdef VOMARIN_GAME_LIBRARY
    // Started without a game on the desktop (from a file manager, or by
    // hand): the game library opens instead of the start-up failure.
    if (std::error_code ec; options->game.empty() && !options->headless &&
                            options->inputFile.empty() && !options->listTracks && !options->dap &&
                            !std::filesystem::exists(game->iniPath, ec))
        return RunGameLibrary(argc, argv, *options, host, diagnostics);
#endif
    // Started without a game (from a file manager, or by hand): the start-up
    // box below says only that the .ini is not found; the terminal says what to do.
    if (std::error_code ec; options->game.empty() && !std::filesystem::exists(game->iniPath, ec))
        diagnostics.SayUtf8("no game was given and there is none beside the program (" +
                            game->iniPath +
                            "): start one with 'vomarin /path/to/the/game' (its folder or its "
                            ".ini file); 'vomarin --list' lists the games played before, "
                            "'vomarin --add DIR' adds one");
    if (options->listTracks) return ListTracks(*options, *game);
    diagnostics.FactUtf8("game folder: " + game->baseDirectory);
    diagnostics.FactUtf8(".ini: " + game->iniPath);
    if (!options->logFile.empty()) {
        TrackList tracks = FindTracks(TrackFolders(options->cdDir, game->baseDirectory, ""));
        for (const std::string& line : DescribeTracks(tracks)) diagnostics.FactUtf8("CD: " + line);
    }
    // The player's preferences shape a desktop run; headless and replayed runs
    // stay as their command line says, so they repeat on any machine.
    Preferences prefs;
    // A config folder that is not the user's own is not read (RunGame says so).
    std::string untrusted;
    if (!options->headless && options->inputFile.empty() &&
        TrustPlayerFolder(ConfigFolder(options->configDir), untrusted)) {
        prefs = LoadGamePreferences(*options, *game, host, diagnostics);
        options->ApplyPreferences(prefs);
    } else if (!options->configDir.empty() &&
               TrustPlayerFolder(ConfigFolder(options->configDir), untrusted)) {
        // A headless or replayed run with a config folder named: the run stays
        // as its command line says, but what the settings panel changes is
        // written there (as a desktop run writes it).
        prefs = LoadGamePreferences(*options, *game, host, diagnostics);
    }
    // Vomarin's own settings in the .ini's [vomarin] section; the command line wins.
    std::optional<std::vector<uint8_t>> iniBytes = ReadFileBytes(game->iniPath);
    GameSettings settings = ReadGameSettings(
        iniBytes
            ? std::string_view(reinterpret_cast<const char*>(iniBytes->data()), iniBytes->size())
            : std::string_view(),
        game->baseName + ".ini");
    for (const std::string& warning : settings.warnings) diagnostics.SayUtf8(warning);
    bool codepageFromIni = false;
    if (!options->codepageGiven && settings.codepage) {
        options->codepage = *settings.codepage;
        options->codepageGiven = codepageFromIni = true;
    }
    if (!options->textWrap && settings.textWrap) options->textWrap = settings.textWrap;
    if (options->translation.empty() && settings.translation) {
        std::optional<std::string> po =
            host.ResolveName(game->baseDirectory, *settings.translation);
        if (po && std::filesystem::is_regular_file(*po))
            options->translation = *po;
        else
            diagnostics.SayUtf8(
                game->baseName + ".ini: the translation " + *settings.translation +
                " is not a file of the game folder: the game's own texts are shown");
    }
    std::string codepageNote;
    if (codepageFromIni) {
        diagnostics.FactUtf8("code page " + std::to_string(options->codepage) +
                             " (from the .ini's [vomarin] section)");
    } else if (options->codepageGiven) {
        diagnostics.FactUtf8("code page " + std::to_string(options->codepage) +
                             " (given by --codepage)");
    } else {
        options->codepage = DetectGameCodepage(*game, host, codepageNote);
    }
    diagnostics.SetCodepage(options->codepage);

    std::unique_ptr<Backend> backend =
        options->headless ? CreateHeadlessBackend(*options, *game, error)
                          : VOMARIN_INTERACTIVE_BACKEND(*options, *game, prefs, error);
    if (!backend) return fail(error);
    if (!prefs.Path().empty()) backend->playerPrefs = &prefs;
    return RunGame(*options, *game, *backend, diagnostics, codepageNote);
}
