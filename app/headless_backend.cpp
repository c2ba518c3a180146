// The headless backend: no window and no audio device. Time is a virtual
// clock, input comes from the input file, and what a player would see and
// hear goes to the event log, PNG screenshots and a WAV file.
#include <cstdio>

#include "app/app_state.h"
#include "app/backend.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_boxes.h"
#include "platform/headless/headless_event_loop.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/headless_screen.h"
#include "platform/headless/input_script.h"
#include "platform/headless/json_event_log.h"
#include "platform/headless/virtual_clock.h"
#include "platform/win32_ids.h"
#include "vm/machine.h"

namespace {

class HeadlessBackend final : public Backend {
public:
    bool Init(const Options& o, const GameLocation& game, std::string& error) {
        // Without --now the run starts at a fixed local time, so it is the same every time.
        LocalTime start{2000, 1, 1, 0, 0, 0, 6};
        if (!o.now.empty() && !ParseLocalTime(o.now, start)) {
            error = "--now wants \"YYYY-MM-DD HH:MM:SS\", not \"" + o.now + "\"";
            return false;
        }
        InputScript script;
        if (!o.inputFile.empty() && !LoadInputScript(o.inputFile, script, error)) return false;

        clock_ = std::make_unique<VirtualClock>(o.clockStart, o.clockStep, start);
        if (!o.eventsFile.empty()) {
            json_ = JsonEventLog::Open(o.eventsFile, clock_.get(), error);
            if (!json_) return false;
        }
        EventLog& log = json_ ? static_cast<EventLog&>(*json_) : null_;
        host_ = std::make_unique<HeadlessHost>(log, o.codepage);
        boxes_ = std::make_unique<HeadlessBoxes>(log, script.boxAnswers);
        loop_ = std::make_unique<HeadlessEventLoop>(*clock_, log, std::move(script.events),
                                                    RunLimits{o.maxFrames, o.maxTime}, o.codepage,
                                                    host_.get());
        screen_ = std::make_unique<HeadlessScreen>(&log);
        for (const Options::TimedShot& shot : o.screenshotsAt)
            screen_->ScheduleScreenshot(shot.ms, shot.file);
        screenshot_ = o.screenshot;
        audio_ = std::make_unique<HeadlessAudio>(o.cdDir, game.baseDirectory);
        if (!o.audioOut.empty() && !audio_->OpenCapture(o.audioOut)) {
            error = "cannot write the audio capture " + o.audioOut;
            return false;
        }

        platform_.clock = clock_.get();
        platform_.host = host_.get();
        platform_.boxes = boxes_.get();
        platform_.log = &log;
        platform_.loop = loop_.get();
        platform_.screen = screen_.get();
        platform_.sound = &audio_->mixer;
        platform_.mixer = &audio_->lines;
        platform_.cd = &audio_->cd;
        platform_.codepage = o.codepage;
        return true;
    }

    Platform& GetPlatform() override { return platform_; }
    uint64_t ElapsedMs() override { return clock_->Elapsed(); }

    void Attach(Machine& m) override {
        // A track's end reaches the window procedure as MM_MCINOTIFY, as MCI posted it.
        audio_->cd.onComplete = [&m](uint32_t deviceId) {
            MainWindow::PostCdCompletion(m, deviceId);
        };
    }

    void AfterFrame(Machine&, bool idle) override {
        audio_->RenderUntil(uint32_t(clock_->Elapsed()));
        if (!screen_->TakeDueScreenshots(clock_->Elapsed()))
            std::fprintf(stderr, "vomarin: a screenshot could not be written\n");
        loop_->AfterFrame(idle);
    }

    // The picture as the player last saw it, before the system closes.
    void LoopEnded(Machine&) override {
        if (!screenshot_.empty() && !screen_->WriteScreenshot(screenshot_))
            std::fprintf(stderr,
                         "vomarin: no picture to write to %s (the game never opened its window)\n",
                         screenshot_.c_str());
    }

    void Finish(Machine&, int exitCode) override {
        audio_->CloseCapture();
        platform_.log->Record("exit", {{"code", exitCode}});
    }

private:
    Platform platform_;
    NullEventLog null_;
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<JsonEventLog> json_;
    std::unique_ptr<HeadlessHost> host_;
    std::unique_ptr<HeadlessBoxes> boxes_;
    std::unique_ptr<HeadlessEventLoop> loop_;
    std::unique_ptr<HeadlessScreen> screen_;
    std::unique_ptr<HeadlessAudio> audio_;
    std::string screenshot_;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend(const Options& options, const GameLocation& game,
                                               std::string& error) {
    auto backend = std::make_unique<HeadlessBackend>();
    if (!backend->Init(options, game, error)) return nullptr;
    return backend;
}
