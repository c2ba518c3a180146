// The headless backend: no window and no audio device. Time is a virtual
// clock, input comes from the input file, and what a player would see and
// hear goes to the event log, PNG screenshots and a WAV file.
#include <cstdio>

#include "app/backend.h"
#include "app/scripted_run.h"
#include "platform/headless/headless_event_loop.h"
#include "platform/headless/headless_screen.h"

namespace {

class HeadlessBackend final : public Backend {
public:
    bool Init(const Options& o, const GameLocation& game, std::string& error) {
        if (!run_.Init(o, game, error)) return false;
        loop_ = std::make_unique<HeadlessEventLoop>(run_.Clock(), run_.Log(), run_.TakeEvents(),
                                                    RunLimits{o.maxFrames, o.maxTime}, o.codepage,
                                                    run_.Host());
        screen_ = std::make_unique<HeadlessScreen>(&run_.Log());
        for (const Options::TimedShot& shot : o.screenshotsAt)
            screen_->ScheduleScreenshot(shot.ms, shot.file);
        screenshot_ = o.screenshot;
        run_.FillPlatform(platform_, o.codepage);
        platform_.loop = loop_.get();
        platform_.screen = screen_.get();
        return true;
    }

    Platform& GetPlatform() override { return platform_; }
    uint64_t ElapsedMs() override { return run_.Clock().Elapsed(); }
    void Attach(Machine& m) override { run_.Attach(m); }

    void AfterFrame(Machine&, bool idle) override {
        run_.AfterFrame();
        if (!screen_->TakeDueScreenshots(run_.Clock().Elapsed()))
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

    void Finish(Machine&, int exitCode) override { run_.Finish(exitCode); }

private:
    Platform platform_;
    ScriptedRun run_;
    std::unique_ptr<HeadlessEventLoop> loop_;
    std::unique_ptr<HeadlessScreen> screen_;
    std::string screenshot_;
};

}  // namespace

std::unique_ptr<Backend> CreateHeadlessBackend(const Options& options, const GameLocation& game,
                                               std::string& error) {
    auto backend = std::make_unique<HeadlessBackend>();
    if (!backend->Init(options, game, error)) return nullptr;
    return backend;
}
