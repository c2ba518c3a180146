#include "app/run_game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/debugger/dap_session.h"
#include "app/game_identity.h"
#include "app/player/game_data.h"
#include "app/player/gamepad.h"
#include "app/player/notices.h"
#include "app/player/player_sound.h"
#include "app/player/reading_assists.h"
#include "app/player/slot_requests.h"
#include "app/player/ui_texts.h"
#include "app/translation_start.h"
#include "engine/app_state.h"
#include "engine/engine.h"
#include "engine/main_window.h"
#include "engine/settings_file_store.h"
#include "engine/snapshot_start.h"
#include "engine/startup.h"
#include "engine/system.h"
#include "engine/text_hook.h"
#include "platform/shared/codepage.h"
#include "platform/shared/debug_channels.h"
#include "platform/shared/fonts_freetype.h"
#include "platform/shared/game_data_folder.h"
#include "platform/shared/player_files.h"
#include "platform/shared/private_folder.h"
#include "platform/shared/save_folder.h"
#include "platform/shared/settings_system_import.h"
#include "platform/shared/settings_wine_import.h"
#include "platform/shared/stop_signals.h"
#include "platform/shared/temp_files.h"
#include "platform/shared/utf8_file.h"
#include "script/game_location.h"
#include "text/text_state.h"
#include "tools/lib/file_bytes.h"
#include "vm/machine.h"

namespace {

// PeekMessage until nothing waits, then one frame; the loop ends at the pass
// after the quit was posted (WM_DESTROY, or the frame that found no task left).
void RunMessageLoop(Engine& engine, Backend& backend, DapSession* debugger) {
    Machine& m = engine.machine;
    EventLoop& loop = *m.platform.loop;
    AppState& app = engine.app;
    for (;;) {
        while (!app.quitPosted && loop.DeliverOne()) {
        }
        if (app.quitPosted || loop.QuitRequested()) return;
        if (int signal = StopSignalled()) {
            m.platform.diagnostics->Say(std::string(StopSignalName(signal)) +
                                        ": the game ends after this frame");
            return;
        }
        // A d-pad direction held repeats, as a held key does.
        if (MainWindow* w = app.mainWindow.get()) {
            std::vector<WindowMessage> repeated;
            GamepadRepeat(m, repeated);
            for (const WindowMessage& msg : repeated) w->Proc(msg);
        }
        // Between two frames: a snapshot the player asked for is taken or restored.
        CarryOutSlotRequest(m, backend.ElapsedMs());
        if (app.quitPosted) return;
        if (!engine.RunFrame()) app.quitPosted = true;
        backend.AfterFrame(engine, !m.ranCommand);
        if (debugger) debugger->AfterFrame(engine);
    }
}

// The settings file of this game: <config folder>/<the .ini's base name>.reg;
// empty (the settings are kept for this run only) when the folder is not the
// user's own (see platform/shared/player_files.h).
std::string SettingsPath(const Options& options, const GameLocation& game,
                         ConsoleDiagnostics& diagnostics) {
    std::string folder = ConfigFolder(options.configDir);
    std::string why;
    if (!TrustPlayerFolder(folder, why)) {
        diagnostics.SayUtf8("the config folder " + folder + " is not used (" + why +
                            "): the game's settings are kept for this run only");
        return "";
    }
    return SettingsFilePath(folder, game.baseName);
}

// The folders the outputs asked for on the command line are written in: an
// output replaced atomically goes through a temporary beside the file it
// ends in (after links), which an engine killed meanwhile leaves there, so
// start-up cleans these folders as it cleans its own. Standard output and
// devices have none.
std::vector<std::string> OutputFolders(const Options& options) {
    std::vector<std::string> files = {options.screenshot, options.audioOut, options.eventsFile,
                                      options.logFile, options.textHook};
    for (const Options::TimedShot& shot : options.screenshotsAt) files.push_back(shot.file);
    for (const Options::TimedShot& shot : options.snapshotsAt) files.push_back(shot.file);
    std::vector<std::string> folders;
    for (const std::string& file : files) {
        if (file.empty() || file == "-" || file.rfind("/dev/", 0) == 0 ||
            file.rfind("/proc/", 0) == 0)
            continue;
        // The folder the name is in and the one its links end in.
        std::error_code ec;
        std::filesystem::path named = std::filesystem::absolute(file, ec);
        std::filesystem::path target = std::filesystem::weakly_canonical(file, ec);
        for (const std::filesystem::path& p : {named, target}) {
            std::string folder = p.parent_path().generic_string();
            if (!p.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
        }
    }
    return folders;
}

// The script archive the .ini's first line names, as start-up opens it.
std::string ScriptArchiveName(const GameLocation& game) {
    std::ifstream ini(FilePathUtf8(game.iniPath), std::ios::binary);
    std::string line;
    std::getline(ini, line);
    size_t end = line.find_first_of("\r\n");
    return end == std::string::npos ? line : line.substr(0, end);
}

// A file of the game folder named as a Windows game names it: any case.
std::string GameFileCaseless(const GameLocation& game, const std::string& name) {
    namespace fs = std::filesystem;
    fs::path exact = PathOfUtf8(game.baseDirectory) / PathOfUtf8(name);
    std::error_code ec;
    if (fs::exists(exact, ec) || name.find('/') != std::string::npos) return Utf8OfPath(exact);
    auto lower = [](std::string t) {
        for (char& c : t)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return t;
    };
    for (const fs::directory_entry& e : fs::directory_iterator(PathOfUtf8(game.baseDirectory), ec))
        if (lower(Utf8OfPath(e.path().filename())) == lower(name)) return Utf8OfPath(e.path());
    return Utf8OfPath(exact);
}

// --dap-socket's path: a bare name goes into the private socket folder; a
// path's folder must be private itself (or another user could take the name).
std::string DebuggerSocketPath(const std::string& wanted, std::string& error) {
    std::string why;
    if (wanted.find('/') == std::string::npos) {
        std::string folder = PrivateRuntimeFolder(why);
        if (folder.empty()) error = "--dap-socket: no private socket folder: " + why;
        return folder.empty() ? "" : folder + "/" + wanted;
    }
    std::string folder = std::filesystem::path(wanted).parent_path().generic_string();
    if (!IsPrivateFolder(folder.empty() ? "." : folder, why)) {
        error = "--dap-socket " + wanted + ": the folder " + folder +
                " is not private to this user (" + why + ")";
        return "";
    }
    return wanted;
}

// --dap: the client on standard input and output, a loopback port (with its
// token) or a Unix socket, and the source project; null (and `error`) when
// either cannot be had.
std::unique_ptr<DapSession> OpenDebugger(const Options& options, const GameLocation& game,
                                         Backend& backend, std::string& error) {
    std::unique_ptr<DebugChannel> channel;
    std::string token;
    if (options.dapPort != 0) {
        // Anyone on the machine can reach the port: a client shows the token.
        const char* given = std::getenv("VOMARIN_DAP_TOKEN");
        token = given && *given ? given : NewDebuggerToken();
        if (token.empty()) {
            error = "--dap-port: no random numbers for the debugger's token";
            return nullptr;
        }
        channel = ListenLoopbackDebugChannel(options.dapPort, error);
        if (channel)
            std::fprintf(stderr, "vomarin: waiting for a debugger on 127.0.0.1:%d, token %s\n",
                         options.dapPort,
                         given && *given ? "from $VOMARIN_DAP_TOKEN" : token.c_str());
    } else if (!options.dapSocket.empty()) {
        std::string path = DebuggerSocketPath(options.dapSocket, error);
        if (!path.empty()) channel = ListenUnixDebugChannel(path, error);
        if (channel) std::fprintf(stderr, "vomarin: waiting for a debugger on %s\n", path.c_str());
    } else {
        channel = OpenStdioDebugChannel();
    }
    if (!channel) return nullptr;
    auto session = std::make_unique<DapSession>(std::move(channel), backend);
    session->RequireToken(token);
    if (!options.sourceProject.empty()) {
        const std::string archive = ScriptArchiveName(game);
        std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(GameFileCaseless(game, archive));
        if (!session->LoadProject(options.sourceProject, archive, bytes, options.codepage, error))
            return nullptr;
    }
    return session;
}

// The game's own folder in the XDG data folder, named by its identity; the
// first time, what the last release kept under the .ini's base name alone is
// moved there (the files that are this game's). Made once per run.
class GameFolder {
public:
    GameFolder(const GameLocation& game, Host& host, ConsoleDiagnostics& diagnostics)
        : game_(game), host_(host), diagnostics_(diagnostics) {}
    const std::string& Path() {
        if (made_) return path_;
        made_ = true;
        identity_ = IdentifyGame(game_, host_);
        // An archive that cannot be read: the game does not start, and nothing
        // may be taken from a folder another game of this name may own.
        const std::string id = identity_.id.empty() ? identity_.baseName + "-unread" : identity_.id;
        path_ = GameDataFolder(id);
        if (!identity_.id.empty()) {
            DataFolderMove move = MoveOldDataFolder(GameDataFolder(identity_.baseName), path_,
                                                    game_.baseName, identity_.archiveHash);
            for (const std::string& f : move.moved)
                diagnostics_.SayUtf8("moved " + f + " of the last release's data folder " +
                                     GameDataFolder(identity_.baseName) + " to " + path_);
            for (const std::string& f : move.left)
                diagnostics_.FactUtf8("left in " + GameDataFolder(identity_.baseName) + ": " + f);
        }
        return path_;
    }
    const GameIdentity& Identity() {
        Path();
        return identity_;
    }
    bool Made() const { return made_; }

private:
    const GameLocation& game_;
    Host& host_;
    ConsoleDiagnostics& diagnostics_;
    bool made_ = false;
    std::string path_;
    GameIdentity identity_;
};

// The folder of the player's own data of this game (the messages seen, the
// snapshot slots): --data-dir, else the game's data folder; a headless or
// replayed run keeps them only in the folder --data-dir names, so it repeats
// anywhere. Empty: none. Ends in '/'.
// A folder that is not the user's own is not used (see player_files.h).
std::string PlayerDataFolder(const Options& options, GameFolder& gameFolder,
                             ConsoleDiagnostics& diagnostics) {
    std::string folder;
    if (!options.dataDir.empty())
        folder = options.dataDir;
    else if (!options.headless && options.inputFile.empty())
        folder = gameFolder.Path();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    std::string why;
    if (!folder.empty() && !TrustPlayerFolder(folder, why)) {
        diagnostics.SayUtf8("the data folder " + folder + " is not used (" + why +
                            "): the messages read and the snapshot slots are not kept");
        return "";
    }
    return folder;
}

// The reading assists as the command line and the preferences set them.
AssistSettings AssistSettingsOf(const Options& options, const std::string& dataFolder,
                                ConsoleDiagnostics& diagnostics) {
    AssistSettings s;
    if (options.fastForwardFactor) s.fastForwardFactor = *options.fastForwardFactor;
    if (options.autoDelay) {
        s.autoBaseMs = options.autoDelay->first;
        s.autoPerCharacterMs = options.autoDelay->second;
    }
    s.skipUnseen = options.skipUnseen.value_or(false);
    s.skipAfterChoices = options.skipAfterChoices.value_or(false);
    s.textSpeedPercent = options.textSpeedPercent.value_or(100);
    s.startFastForward = options.fastForward;
    s.startAuto = options.autoMode.value_or(false);
    if (!dataFolder.empty()) {
        if (EnsureDataFolder(dataFolder))
            s.seenFile = dataFolder + "seen.txt";
        else
            diagnostics.SayUtf8("cannot create the data folder " + dataFolder +
                                "; the messages read are not kept");
    }
    return s;
}

// Where the game's block files are written: --save-dir, else the game folder
// when it takes writes (so the original's saves are found and kept), else the
// game's folder in the XDG data folder, where its snapshots and the messages
// seen are kept too. Empty: the game folder.
std::string SaveFolder(const Options& options, const GameLocation& game, GameFolder& gameFolder) {
    std::string dir = options.saveDir;
    if (dir.empty()) {
        if (FolderTakesWrites(game.baseDirectory)) return "";
        dir = gameFolder.Path();
    }
    if (dir.back() != '/') dir += '/';
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// The game's record in its own data folder, for the list of games played
// before: at the start (when it was played, from which .ini), and at the end
// with the title its window had.
void RecordGame(GameFolder& gameFolder, const GameLocation& game, const std::string& title) {
    if (!gameFolder.Made() || gameFolder.Identity().id.empty()) return;
    const std::string& folder = gameFolder.Path();
    // Only in a folder of the user's own (the data folder's rule).
    std::string why;
    if (!EnsureDataFolder(folder) || !TrustPlayerFolder(folder, why)) return;
    GameRecord r = ReadGameRecord(folder);
    r.id = gameFolder.Identity().id;
    std::error_code ec;
    std::filesystem::path ini = std::filesystem::absolute(game.iniPath, ec);
    r.iniPath = ec ? game.iniPath : ini.lexically_normal().generic_string();
    if (!title.empty()) r.title = title;
    r.lastPlayed = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    WriteGameRecord(folder, r);
}

// The window's title in UTF-8 (empty without a window or a title of the game's).
std::string WindowTitle(Machine& m) {
    MainWindow* w = App(m).mainWindow.get();
    // The engine's default is no game's title.
    if (!w || w->Title() == kDefaultWindowTitle) return {};
    return ToUtf8(w->Title(), m.platform.codepage);
}

}  // namespace

UiLanguage UiLanguageOf(const Options& options) {
    if (options.uiLanguage)
        if (std::optional<UiLanguage> l = ParseUiLanguage(*options.uiLanguage)) return *l;
    return UiLanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                std::getenv("LANG"));
}

int RunGame(const Options& options, const GameLocation& game, Backend& backend,
            ConsoleDiagnostics& diagnostics, const std::string& codepageNote) {
    Platform& platform = backend.GetPlatform();
    platform.diagnostics = &diagnostics;
    platform.host->SetDiagnostics(diagnostics);
    std::string error;
    CatchStopSignals();
    const std::string settingsPath = SettingsPath(options, game, diagnostics);
    // What an engine killed in the middle of a write left behind.
    RemoveStaleTemporaries(game.baseDirectory);
    for (const std::string& folder : OutputFolders(options)) RemoveStaleTemporaries(folder, 0);
    if (!settingsPath.empty())
        RemoveStaleTemporaries(Utf8OfPath(PathOfUtf8(settingsPath).parent_path()), 0);
    SettingsFileStore settings(settingsPath);
    platform.settings = &settings;
    FreeTypeFonts fonts(
        {options.fontDir, FreeTypeFonts::DefaultSubstituteFiles(platform.host->ExecutablePath())});
    fonts.SetDiagnostics(&diagnostics);
    platform.fonts = &fonts;
    // The translation's host stands in for the backend's until the run ends.
    struct TranslatedRun {
        Platform& platform;
        Host* own;
        std::unique_ptr<Host> host;
        ~TranslatedRun() { platform.host = own; }
    } translated{platform, platform.host, nullptr};
    bool tooWide = false;
    if (!options.translation.empty()) {
        std::vector<std::string> said;
        translated.host = TranslatedGameHost(*platform.host, game, options.translation,
                                             options.codepage, fonts, said, tooWide, error);
        for (const std::string& line : said) diagnostics.SayUtf8(line);
        if (!translated.host) {
            diagnostics.SayUtf8(error);
            return 1;
        }
        platform.host = translated.host.get();
    }
    if (!options.importReg.empty()) {
        int n = NamesSystemRegistry(options.importReg)
                    ? ImportSystemRegistry(settings, options.codepage, error)
                    : ImportWineRegistryFile(options.importReg, settings, options.codepage, error);
        if (n < 0) {
            diagnostics.SayUtf8(error);
            return 1;
        }
        diagnostics.SayUtf8("imported " + std::to_string(n) + " settings from " +
                            options.importReg);
    }
    std::unique_ptr<DapSession> debugger;
    if (options.dap) {
        debugger = OpenDebugger(options, game, backend, error);
        if (!debugger) {
            diagnostics.SayUtf8(error);
            return 1;
        }
        debugger->WrapPlatform(platform);
    }
    // Every state of the engine, built at once; it is big (the text state
    // alone is 178 KiB), so it lives on the heap.
    auto engine = std::make_unique<Engine>(platform);
    Machine& m = engine->machine;
    // A translation with lines too wide for their bitmaps plays wrapped, as
    // the game scitext import writes asks to, unless the player says otherwise.
    Text(m).wordWrap = options.textWrap.value_or(tooWide ? "word" : "off") == "word";
    // The session outlives the machine (it wraps the platform the machine
    // uses), so it lets go of the machine first, on every way out.
    struct DetachDebugger {
        DapSession* session;
        ~DetachDebugger() {
            if (session) session->Detach();
        }
    } detachDebugger{debugger.get()};
    m.memory.SetLimit(options.memoryLimitMb << 20);
    GameFolder gameFolder(game, *platform.host, diagnostics);
    m.saveDirectory = SaveFolder(options, game, gameFolder);
    // Saves beside the game are the rule and a start-up fact; elsewhere the
    // player is told where they are.
    if (m.saveDirectory.empty())
        diagnostics.FactUtf8("save files go to " + game.baseDirectory + " (the game folder)");
    else
        diagnostics.SayUtf8("save files go to " + m.saveDirectory);
    // Temporaries of a killed engine in the folders this run writes to.
    if (!m.saveDirectory.empty()) RemoveStaleTemporaries(m.saveDirectory);
    const std::string dataFolder = PlayerDataFolder(options, gameFolder, diagnostics);
    if (!dataFolder.empty()) RemoveStaleTemporaries(dataFolder, 0);
    std::unique_ptr<TextHookWriter> hook;
    if (!options.textHook.empty()) {
        hook = TextHookWriter::Open(options.textHook, error);
        if (!hook) {
            diagnostics.SayUtf8(error);
            return 1;
        }
        hook->Attach(m, [&backend] { return backend.ElapsedMs(); });
    }
    SetUpReadingAssists(m, AssistSettingsOf(options, dataFolder, diagnostics));
    if (options.notices.value_or(true)) SetUpNotices(m);
    App(m).uiLanguage = UiLanguageOf(options);
    App(m).startup.gameGiven = !options.game.empty();
    SetUpSnapshotSlots(m, dataFolder, game.baseName);
    App(m).settings.prefs = backend.playerPrefs;
    App(m).settings.display = {options.scaleMode.value_or("fit"),
                               options.filter.value_or("nearest"),
                               options.fullScreen.value_or(false)};
    App(m).settings.sound = {options.volumePercent.value_or(100), options.mute.value_or(false)};
    ApplyPlayerSound(m);
    backend.Attach(*engine);
    if (debugger) {
        debugger->Attach(*engine);
        // The client sets its breakpoints before the first command runs.
        if (!debugger->AwaitConfiguration(*engine)) engine->app.quitPosted = true;
    }
    const bool started = options.restore.empty()
                             ? Startup(m, game, codepageNote)
                             : StartFromSnapshot(m, game, codepageNote, options.restore);
    if (!started) {
        // A refused snapshot may have opened the system already.
        if (!options.restore.empty()) SystemClose(m);
        int failed = backend.Finish(*engine, 1);
        if (debugger) debugger->Finish(*engine, failed);
        return failed;
    }
    RecordGame(gameFolder, game, "");
    RunMessageLoop(*engine, backend, debugger.get());
    RecordGame(gameFolder, game, WindowTitle(m));
    backend.LoopEnded(*engine);
    SystemClose(m);
    // A game that a script error ended did not end normally: its exit code
    // says so, and the exit event carries the same code.
    int code = m.endedByScriptError ? 2 : 0;
    // The player's own data is not the game's: a refused or failed seen-messages
    // file is told, and the game's exit code stays the game's.
    if (!SaveReadingAssists(m, error)) diagnostics.SayUtf8(error);
    if (hook && !hook->Close(error)) {
        diagnostics.SayUtf8(error);
        code = code == 0 ? 1 : code;
    }
    code = backend.Finish(*engine, code);
    if (!diagnostics.CloseLog(error)) {
        diagnostics.SayUtf8(error);
        code = code == 0 ? 1 : code;
    }
    if (debugger) debugger->Finish(*engine, code);
    return code;
}
