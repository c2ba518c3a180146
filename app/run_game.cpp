#include "app/run_game.h"

#include <cstdio>
#include <filesystem>

#include "app/app_state.h"
#include "app/engine_setup.h"
#include "app/frame.h"
#include "app/game_location.h"
#include "app/startup.h"
#include "app/system.h"
#include "app/text_hook.h"
#include "platform/shared/fonts_freetype.h"
#include "platform/shared/settings_file_store.h"
#include "platform/shared/settings_wine_import.h"
#include "platform/shared/stop_signals.h"
#include "platform/shared/temp_files.h"
#include "vm/machine.h"

namespace {

// PeekMessage until nothing waits, then one frame; the loop ends at the pass
// after the quit was posted (WM_DESTROY, or the frame that found no task left).
void RunMessageLoop(Machine& m, Backend& backend) {
    EventLoop& loop = *m.platform.loop;
    AppState& app = App(m);
    for (;;) {
        while (!app.quitPosted && loop.DeliverOne()) {
        }
        if (app.quitPosted || loop.QuitRequested()) return;
        if (int signal = StopSignalled()) {
            m.platform.diagnostics->Say(std::string(StopSignalName(signal)) +
                                        ": the game ends after this frame");
            return;
        }
        if (!RunFrame(m)) app.quitPosted = true;
        backend.AfterFrame(m, !m.ranCommand);
    }
}

// The settings file of this game: <config folder>/<the .ini's base name>.reg
std::string SettingsPath(const Options& options, const GameLocation& game) {
    std::string folder = options.configDir.empty() ? DefaultSettingsFolder() : options.configDir;
    EnsureSettingsFolder(folder);
    return SettingsFilePath(folder, game.baseName);
}

}  // namespace

int RunGame(const Options& options, const GameLocation& game, Backend& backend,
            ConsoleDiagnostics& diagnostics, const std::string& codepageNote) {
    Platform& platform = backend.GetPlatform();
    platform.diagnostics = &diagnostics;
    platform.host->SetDiagnostics(diagnostics);
    std::string error;
    CatchStopSignals();
    const std::string settingsPath = SettingsPath(options, game);
    // What an engine killed in the middle of a write left behind.
    RemoveStaleTemporaries(game.baseDirectory);
    RemoveStaleTemporaries(std::filesystem::path(settingsPath).parent_path().string(), 0);
    SettingsFileStore settings(settingsPath);
    platform.settings = &settings;
    FreeTypeFonts fonts(
        {options.fontDir, FreeTypeFonts::DefaultSubstituteFiles(platform.host->ExecutablePath())});
    platform.fonts = &fonts;
    if (!options.importReg.empty()) {
        int n = ImportWineRegistryFile(options.importReg, settings, options.codepage, error);
        if (n < 0) {
            diagnostics.SayUtf8(error);
            return 1;
        }
        diagnostics.SayUtf8("imported " + std::to_string(n) + " settings from " +
                            options.importReg);
    }
    Machine m(platform);
    SetUpEngine(m);
    std::unique_ptr<TextHookWriter> hook;
    if (!options.textHook.empty()) {
        hook = TextHookWriter::Open(options.textHook, error);
        if (!hook) {
            diagnostics.SayUtf8(error);
            return 1;
        }
        hook->Attach(m, [&backend] { return backend.ElapsedMs(); });
    }
    backend.Attach(m);
    if (!Startup(m, game, codepageNote)) return backend.Finish(m, 1);
    RunMessageLoop(m, backend);
    backend.LoopEnded(m);
    SystemClose(m);
    // A game that a script error ended did not end normally: its exit code
    // says so, and the exit event carries the same code.
    int code = m.endedByScriptError ? 2 : 0;
    if (hook && !hook->Close(error)) {
        diagnostics.SayUtf8(error);
        code = code == 0 ? 1 : code;
    }
    code = backend.Finish(m, code);
    if (!diagnostics.CloseLog(error)) {
        diagnostics.SayUtf8(error);
        code = code == 0 ? 1 : code;
    }
    return code;
}
