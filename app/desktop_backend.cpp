// The desktop backend: SDL2 window, input, display, sound and message boxes.
#include <cstdio>

#include "app/app_state.h"
#include "app/backend.h"
#include "platform/headless/png_writer.h"
#include "platform/posix_host.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_boxes.h"
#include "platform/sdl/sdl_event_loop.h"
#include "platform/sdl/sdl_instance.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/sdl/sdl_text_input.h"
#include "platform/system_clock.h"
#include "platform/win32_ids.h"
#include "vm/machine.h"

namespace {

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
    bool Init(const Options& o, const GameLocation& game, std::string& error) {
        loop_ = std::make_unique<SdlEventLoop>();
        if (!loop_->VideoReady()) {
            error =
                "cannot open the display (is DISPLAY or WAYLAND_DISPLAY set?); --headless runs "
                "without one";
            return false;
        }
        host_ = std::make_unique<DesktopHost>(game.iniPath);
        loop_->SetInstanceMarker(&host_->Marker());
        screen_ = std::make_unique<SdlScreen>(loop_->Video());
        loop_->Video()->onWindow = [this](SDL_Window* w) { boxes_.SetOwner(w); };
        screenshot_ = o.screenshot;
        if (!screenshot_.empty()) screen_->KeepLastFrame();
        audio_ = std::make_unique<SdlAudio>(o.cdDir, game.baseDirectory);
        platform_.clock = &clock_;
        platform_.host = host_.get();
        platform_.boxes = &boxes_;
        platform_.log = &log_;
        platform_.loop = loop_.get();
        platform_.screen = screen_.get();
        platform_.textInput = &textInput_;
        platform_.sound = &audio_->mixer;
        platform_.mixer = &audio_->lines;
        platform_.cd = &audio_->cd;
        platform_.codepage = o.codepage;
        return true;
    }

    Platform& GetPlatform() override { return platform_; }
    uint64_t ElapsedMs() override { return uint32_t(clock_.NowMs() - startMs_); }

    void Attach(Machine& m) override {
        audio_->cd.onComplete = [&m](uint32_t deviceId) {
            MainWindow::PostCdCompletion(m, deviceId);
        };
    }

    void AfterFrame(Machine&, bool idle) override {
        audio_->DeliverNotices();
        loop_->AfterFrame(idle);
    }

    // The picture the player saw last, read back when it was presented.
    void LoopEnded(Machine&) override {
        if (screenshot_.empty()) return;
        bool ok = screen_->LastFrameWidth() > 0 &&
                  WritePng(screenshot_, screen_->LastFrameWidth(), screen_->LastFrameHeight(),
                           screen_->LastFrame().data());
        if (!ok) std::fprintf(stderr, "vomarin: no picture to write to %s\n", screenshot_.c_str());
    }

    void Finish(Machine&, int) override {}

private:
    Platform platform_;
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
};

}  // namespace

std::unique_ptr<Backend> CreateDesktopBackend(const Options& options, const GameLocation& game,
                                              std::string& error) {
    auto backend = std::make_unique<DesktopBackend>();
    if (!backend->Init(options, game, error)) return nullptr;
    return backend;
}
