// The desktop backend: SDL2 window, input, sound and message boxes.

#include "app/app_state.h"
#include "app/backend.h"
#include "platform/posix_host.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_boxes.h"
#include "platform/sdl/sdl_event_loop.h"
#include "platform/system_clock.h"
#include "platform/win32_ids.h"
#include "vm/machine.h"

namespace {

class DesktopBackend final : public Backend {
public:
    bool Init(const Options& o, const GameLocation& game, std::string&) {
        loop_ = std::make_unique<SdlEventLoop>();
        audio_ = std::make_unique<SdlAudio>(o.cdDir, game.baseDirectory);
        platform_.clock = &clock_;
        platform_.host = &host_;
        platform_.boxes = &boxes_;
        platform_.log = &log_;
        platform_.loop = loop_.get();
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
            if (m.app && m.app->mainWindow)
                m.app->mainWindow->Proc({win32::MM_MCINOTIFY, win32::MCI_NOTIFY_SUCCESSFUL, int32_t(deviceId)});
        };
    }

    void AfterFrame(Machine&, bool idle) override {
        audio_->DeliverNotices();
        loop_->AfterFrame(idle);
    }

    void Finish(Machine&, int) override {}

private:
    Platform platform_;
    SystemClock clock_;
    uint32_t startMs_ = clock_.NowMs();
    PosixHost host_;
    SdlBoxes boxes_;
    NullEventLog log_;
    std::unique_ptr<SdlEventLoop> loop_;
    std::unique_ptr<SdlAudio> audio_;
};

}  // namespace

std::unique_ptr<Backend> CreateDesktopBackend(const Options& options, const GameLocation& game,
                                              std::string& error) {
    auto backend = std::make_unique<DesktopBackend>();
    if (!backend->Init(options, game, error)) return nullptr;
    return backend;
}
