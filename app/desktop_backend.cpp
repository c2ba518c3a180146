// The desktop backend: SDL2 window, input, display, sound and message boxes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/backend.h"
#include "app/desktop_display.h"
#include "app/player/preferences.h"
#include "app/scripted_run.h"
#include "engine/engine.h"
#include "gfx/display.h"
#include "platform/codec/png_writer.h"
#include "platform/desktop/screenshot_name.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_boxes.h"
#include "platform/sdl/sdl_event_loop.h"
#include "platform/sdl/sdl_instance.h"
#include "platform/sdl/sdl_replay_loop.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/sdl_text_input.h"
#include "platform/shared/posix_host.h"
#include "platform/shared/system_clock.h"
#include "platform/shared/temp_files.h"
#include "platform/win32_ids.h"

namespace {

// --scale, --scale-mode, --filter (already merged with the preferences). A run
// whose pictures are read back (a replay, --screenshot) starts at the game's
// own size unless --scale says otherwise, so its screenshots are the game's pixels.
void ApplyWindowOptions(SdlVideo& video, const Options& o, bool readsBack) {
    video.startScale = o.scale ? *o.scale : (readsBack ? 1 : 0);
    video.startFullScreen = o.fullScreen;
    if (o.scaleMode) video.scaleMode = ParseScaleMode(*o.scaleMode).value_or(ScaleMode::Fit);
    if (o.filter) video.filter = ParseScaleFilter(*o.filter).value_or(ScaleFilter::Nearest);
}

// The host with the single-instance marker of this game.
class DesktopHost final : public PosixHost {
public:
    explicit DesktopHost(const std::string& iniPath) : marker_(iniPath) {}
    bool RaiseOtherInstance() override { return marker_.RaiseOther(); }
    void ClaimInstance() override {
        if (!marker_.Claim())
            std::fprintf(stderr, "vomarin: cannot mark this copy as running (%s)\n",
                         marker_.SocketPath().c_str());
    }
    InstanceMarker& Marker() { return marker_; }

private:
    InstanceMarker marker_;
};

class DesktopBackend final : public Backend {
public:
    bool Init(const Options& o, const GameLocation& game, Preferences& prefs, std::string& error) {
        prefs_ = &prefs;
        gameName_ = game.baseName;
        fromLibrary_ = o.fromLibrary;
        // A code page the player named (here or before) is kept for the next run.
        if (o.codepageGiven) prefs.SetInt("codepage", o.codepage);
        loop_ = OpenDisplayLoop();
        if (!loop_) {
            error =
                "cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?); --headless runs "
                "without one";
            return false;
        }
        host_ = std::make_unique<DesktopHost>(game.iniPath);
        loop_->SetInstanceMarker(&host_->Marker());
        screen_ = std::make_unique<SdlScreen>(loop_->Video());
        ApplyWindowOptions(*loop_->Video(), o, !o.screenshot.empty());
        if (!o.scale) {
            // The player's last window, unless --scale asks for a size.
            if (auto size = prefs.GetPair("window-size", 'x');
                size && size->first >= 64 && size->second >= 48 && size->first <= 16384 &&
                size->second <= 16384) {
                loop_->Video()->startW = int(size->first);
                loop_->Video()->startH = int(size->second);
            }
            if (auto at = prefs.GetPair("window-position", ',');
                at && std::abs(at->first) <= 65536 && std::abs(at->second) <= 65536) {
                loop_->Video()->startX = int(at->first);
                loop_->Video()->startY = int(at->second);
                loop_->Video()->startPositioned = true;
            }
        }
        // Until the game names its window, the caption is its title from an
        // earlier run, or the name of its .ini.
        if (std::optional<std::string> title = prefs.Get("title");
            title && !title->empty() && *title != kDefaultWindowTitle)
            loop_->Video()->fallbackTitleUtf8 = *title;
        else
            loop_->Video()->fallbackTitleUtf8 = nameAsTitle_ = game.baseName;
        boxes_ = SdlBoxes(loop_->Video(), &platform_);
        loop_->Video()->onWindow = [this](SDL_Window* w) { boxes_.SetOwner(w); };
        screenshot_ = o.screenshot;
        if (!screenshot_.empty()) screen_->KeepLastFrame();
        audio_ = std::make_unique<SdlAudio>(o.cdDir, game.baseDirectory);
        // A track that ends while a box is open still reaches the window procedure.
        boxes_.whileOpen = [this] { audio_->DeliverNotices(); };
        platform_.clock = &clock_;
        platform_.host = host_.get();
        platform_.boxes = &boxes_;
        platform_.log = &log_;
        platform_.loop = loop_.get();
        platform_.screen = screen_.get();
        platform_.textInput = &textInput_;
        textInput_.Attach(loop_->Video(), &platform_);
        platform_.sound = &audio_->mixer;
        platform_.mixer = &audio_->lines;
        platform_.cd = &audio_->cd;
        platform_.codepage = o.codepage;
        return true;
    }

    Platform& GetPlatform() override { return platform_; }
    uint64_t ElapsedMs() override { return uint32_t(clock_.NowMs() - startMs_); }

    void Attach(Engine& engine) override {
        engine_ = &engine;
        engine.app.restoreKeepsWindow = true;
        // A failed start-up is explained in a box of its own after the original's.
        // (A game the library started leaves it to the library's box.)
        engine.app.startup.inBox = !fromLibrary_;
        // The settings panel's scale mode, filter and full screen, shown at once.
        engine.app.settings.applyDisplay = [this, &engine](const DisplaySettings& d) {
            SdlVideo& v = *loop_->Video();
            v.scaleMode = ParseScaleMode(d.scaleMode).value_or(ScaleMode::Fit);
            v.filter = ParseScaleFilter(d.filter).value_or(ScaleFilter::Nearest);
            // As Alt+Enter: the game's own full-screen state follows.
            if (d.fullScreen != IsFullScreen(engine.machine))
                SetFullScreen(engine.machine, d.fullScreen);
            v.Layout();
        };
        audio_->diagnostics = engine.machine.platform.diagnostics;
        audio_->cd.onComplete = [&engine](uint32_t deviceId) { engine.PostCdCompletion(deviceId); };
    }

    void AfterFrame(Engine& engine, bool idle) override {
        if (loop_->TakeScreenshotRequest()) WriteScreenshot(engine.machine);
        audio_->DeliverNotices();
        if (idle) loop_->SetIdleSleep(engine.NextDeadlineMs());
        loop_->AfterFrame(idle);
    }

    void HoldSound(bool paused) override { audio_->Pause(paused); }

    // Expose and close reach the window; the picture is presented again.
    void WhileStopped(Machine&) override {
        while (loop_->DeliverOne()) {
        }
        if (engine_) engine_->Present();
        audio_->DeliverNotices();
    }

    // The picture the player saw last, read back when it was presented.
    void LoopEnded(Engine&) override {
        RememberWindow();
        if (screenshot_.empty()) return;
        if (screen_->LastFrameWidth() <= 0) {
            std::fprintf(stderr, "vomarin: no picture to write to %s\n", screenshot_.c_str());
        } else if (!WritePng(screenshot_, screen_->LastFrameWidth(), screen_->LastFrameHeight(),
                             screen_->LastFrame().data())) {
            std::fprintf(stderr, "vomarin: cannot write the screenshot %s\n", screenshot_.c_str());
            screenshotFailed_ = true;
        }
    }

    int Finish(Engine&, int exitCode) override {
        if (!prefs_->Save())
            std::fprintf(stderr, "vomarin: the preferences could not be written to %s\n",
                         prefs_->Path().c_str());
        return screenshotFailed_ ? 1 : exitCode;
    }

private:
    // The window's last size, place and mode, for the player's next run.
    void RememberWindow() {
        SdlVideo& v = *loop_->Video();
        if (!v.window) return;
        // The game's own title only: not the engine's default, nor its .ini's name.
        if (std::string title = v.TitleUtf8();
            !title.empty() && title != kDefaultWindowTitle && title != nameAsTitle_)
            prefs_->SetTitle(title);
        prefs_->SetBool("fullscreen", v.fullScreen);
        if (v.fullScreen) return;
        int w = 0, h = 0, x = 0, y = 0;
        v.WindowSize(w, h);
        v.WindowPosition(x, y);
        if (w > 0 && h > 0) prefs_->SetPair("window-size", w, 'x', h);
        prefs_->SetPair("window-position", x, ',', y);
    }

    // Print Screen: the game's picture at its own size into the pictures folder.
    void WriteScreenshot(Machine& m) {
        int w = 0, h = 0;
        std::vector<uint8_t> rgb;
        if (!screen_->PictureRgb(w, h, rgb)) {
            std::fprintf(stderr, "vomarin: no picture to write yet\n");
            return;
        }
        if (std::string path = SaveScreenshot(gameName_, m.LocalNow(), w, h, rgb.data());
            !path.empty())
            ShowNotice(m, UiFormat(App(m).uiLanguage, UiText::NoticeScreenshot,
                                   {std::filesystem::path(path).filename().string()}));
    }

    Platform platform_;
    std::string gameName_;
    // The caption shown while the game has named no window: its .ini's name
    // (empty when the title of an earlier run is shown instead).
    std::string nameAsTitle_;
    SystemClock clock_;
    uint32_t startMs_ = clock_.NowMs();
    std::unique_ptr<DesktopHost> host_;
    SdlBoxes boxes_;
    SdlTextInput textInput_;
    NullEventLog log_;
    std::unique_ptr<SdlEventLoop> loop_;
    std::unique_ptr<SdlScreen> screen_;
    std::unique_ptr<SdlAudio> audio_;
    std::string screenshot_;
    bool screenshotFailed_ = false;
    Preferences* prefs_ = nullptr;
    Engine* engine_ = nullptr;  // once attached
    bool fromLibrary_ = false;
};

// A replayed run (--input without --headless): everything the headless run
// does on its virtual clock (scripted player and box answers, sound mixed on
// that clock, the event log), but the picture goes through the real window and
// renderer, and the screenshots are read back from what was presented. A
// playthrough therefore gives the same pictures as headless, byte for byte.
class DesktopReplayBackend final : public Backend {
public:
    bool Init(const Options& o, const GameLocation& game, std::string& error) {
        if (!run_.Init(o, game, error)) return false;
        video_ = std::make_shared<SdlVideo>();
        if (!video_->ready) {
            error =
                "cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?); --headless runs "
                "without one";
            return false;
        }
        loop_ = std::make_unique<SdlReplayLoop>(video_, run_.Clock(), run_.Log(), run_.TakeEvents(),
                                                RunLimits{o.maxFrames, o.maxTime}, o.codepage,
                                                run_.Host());
        screen_ = std::make_unique<SdlScreen>(video_);
        ApplyWindowOptions(*video_, o, true);
        screen_->KeepLastFrame();
        for (const Options::TimedShot& shot : o.screenshotsAt)
            shots_.push_back({shot.ms, shot.file, false});
        screenshot_ = o.screenshot;
        run_.FillPlatform(platform_, o.codepage);
        platform_.loop = loop_.get();
        platform_.screen = screen_.get();
        return true;
    }

    Platform& GetPlatform() override { return platform_; }
    uint64_t ElapsedMs() override { return run_.Clock().Elapsed(); }
    void Attach(Engine& engine) override { run_.Attach(engine); }

    void AfterFrame(Engine&, bool idle) override {
        run_.AfterFrame();
        for (Shot& s : shots_) {
            if (s.taken || run_.Clock().Elapsed() < s.atMs) continue;
            s.taken = true;
            WriteShot(s.path);
        }
        loop_->AfterFrame(idle);
    }

    void LoopEnded(Engine&) override {
        if (!screenshot_.empty()) WriteShot(screenshot_);
    }

    int Finish(Engine&, int exitCode) override {
        return run_.Finish(screenshotFailed_ ? 1 : exitCode);
    }

private:
    void WriteShot(const std::string& path) {
        if (screen_->LastFrameWidth() <= 0) {
            std::fprintf(stderr, "vomarin: no picture to write to %s\n", path.c_str());
        } else if (!WriteLastFrame(path)) {
            std::fprintf(stderr, "vomarin: cannot write the screenshot %s\n", path.c_str());
            screenshotFailed_ = true;
        }
    }

    bool WriteLastFrame(const std::string& path) const {
        return screen_->LastFrameWidth() > 0 &&
               WritePng(path, screen_->LastFrameWidth(), screen_->LastFrameHeight(),
                        screen_->LastFrame().data());
    }

    struct Shot {
        uint64_t atMs;
        std::string path;
        bool taken;
    };
    Platform platform_;
    ScriptedRun run_;
    std::shared_ptr<SdlVideo> video_;
    std::unique_ptr<SdlReplayLoop> loop_;
    std::unique_ptr<SdlScreen> screen_;
    std::vector<Shot> shots_;
    std::string screenshot_;
    bool screenshotFailed_ = false;
};

}  // namespace

std::unique_ptr<Backend> CreateDesktopBackend(const Options& options, const GameLocation& game,
                                              Preferences& prefs, std::string& error) {
    if (!options.inputFile.empty()) {
        auto replay = std::make_unique<DesktopReplayBackend>();
        if (!replay->Init(options, game, error)) return nullptr;
        return replay;
    }
    auto backend = std::make_unique<DesktopBackend>();
    if (!backend->Init(options, game, prefs, error)) return nullptr;
    // Print Screen writes through a temporary there, as every atomic output does.
    RemoveStaleTemporaries(ScreenshotFolder(), 0);
    return backend;
}
