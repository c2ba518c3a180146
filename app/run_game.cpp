#include "app/run_game.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/app_state.h"
#include "app/engine_setup.h"
#include "app/game_location.h"
#include "app/startup.h"
#include "app/system.h"
#include "app/text_hook.h"
#include "platform/settings_file_store.h"
#include "vm/machine.h"

namespace {

// PeekMessage until nothing waits, then one frame; the loop ends at the pass
// after the quit was posted (WM_DESTROY, or the frame that found no task left).
void RunMessageLoop(Machine& m, Backend& backend) {
    EventLoop* loop = m.platform.loop;
    AppState& app = App(m);
    for (;;) {
        while (loop && !app.quitPosted && loop->DeliverOne()) {
        }
        if (app.quitPosted || (loop && loop->QuitRequested())) return;
        if (!RunFrame(m)) app.quitPosted = true;
        backend.AfterFrame(m, !m.ranCommand);
    }
}

// The settings file of this game: <config folder>/<the .ini's base name>.reg
std::string SettingsPath(const Options& options, const GameLocation& game) {
    std::filesystem::path dir;
    if (!options.configDir.empty()) {
        dir = options.configDir;
    } else if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        dir = std::filesystem::path(xdg) / "vomarin";
    } else {
        const char* home = std::getenv("HOME");
        dir = std::filesystem::path(home ? home : ".") / ".config" / "vomarin";
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return (dir / (game.baseName + ".reg")).string();
}

}  // namespace

int RunGame(const Options& options, const GameLocation& game, Backend& backend) {
    Platform& platform = backend.GetPlatform();
    std::string error;
    SettingsFileStore settings(SettingsPath(options, game));
    platform.settings = &settings;
    Machine m(platform);
    SetUpEngine(m);
    std::unique_ptr<TextHookWriter> hook;
    if (!options.textHook.empty()) {
        hook = TextHookWriter::Open(options.textHook, error);
        if (!hook) {
            std::fprintf(stderr, "vomarin: %s\n", error.c_str());
            return 1;
        }
        hook->Attach(m);
    }
    backend.Attach(m);
    if (!Startup(m, game)) {
        backend.Finish(m, 1);
        return 1;
    }
    RunMessageLoop(m, backend);
    SystemClose(m);
    backend.Finish(m, 0);
    return 0;
}
