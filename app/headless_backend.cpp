// The headless backend: no window and no audio device. Time is a virtual
// clock, input comes from the input file, and what a player would see and
// hear goes to the event log, PNG screenshots and a WAV file.
#include <cstdio>

#include "app/backend.h"
#include "app/scripted_run.h"
#include "engine/engine.h"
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
        snapshots_ = o.snapshotsAt;
        game_ = game;
        if (!o.restore.empty()) run_.ResumeFromSnapshot();
        run_.FillPlatform(platform_, o.codepage);
        platform_.loop = loop_.get();
        platform_.screen = screen_.get();
        return true;
    }

    Platform& GetPlatform() override { return platform_; }
    uint64_t ElapsedMs() override { return run_.Clock().Elapsed(); }
    void Attach(Engine& engine) override { run_.Attach(engine); }

    void AfterFrame(Engine& engine, bool idle) override {
        run_.AfterFrame();
        for (const std::string& path : screen_->TakeDueScreenshots(run_.Clock().Elapsed()))
            ScreenshotFailed(path, "the game has not opened its window yet");
        TakeDueSnapshots(engine);
        loop_->AfterFrame(idle);
    }

    // The picture as the player last saw it, before the system closes.
    void LoopEnded(Engine&) override {
        if (!screenshot_.empty() && !screen_->WriteScreenshot(screenshot_))
            ScreenshotFailed(screenshot_, "the game never opened its window");
    }

    int Finish(Engine&, int exitCode) override { return run_.Finish(outputFailed_ ? 1 : exitCode); }

private:
    // A game without a window has no picture, which is no fault of the file;
    // a picture that cannot be written is an output lost.
    void ScreenshotFailed(const std::string& path, const char* noPicture) {
        if (!screen_->HasPicture()) {
            std::fprintf(stderr, "vomarin: no picture to write to %s (%s)\n", path.c_str(),
                         noPicture);
            return;
        }
        std::fprintf(stderr, "vomarin: cannot write the screenshot %s\n", path.c_str());
        outputFailed_ = true;
    }

    // --snapshot-at: each once its time has come, between this frame and the next.
    void TakeDueSnapshots(Engine& engine) {
        const uint64_t elapsed = run_.Clock().Elapsed();
        for (auto it = snapshots_.begin(); it != snapshots_.end();) {
            if (it->ms > elapsed) {
                ++it;
                continue;
            }
            SnapshotGame id{game_.baseName, ScriptArchiveHash(engine.machine)};
            std::vector<uint8_t> bytes = engine.TakeSnapshot(id, elapsed);
            // No event: a run that takes snapshots logs what a run without them logs.
            if (!WriteSnapshotFile(it->file, bytes))
                std::fprintf(stderr, "vomarin: the snapshot %s could not be written\n",
                             it->file.c_str());
            it = snapshots_.erase(it);
        }
    }

    Platform platform_;
    std::vector<Options::TimedShot> snapshots_;
    GameLocation game_;
    ScriptedRun run_;
    bool outputFailed_ = false;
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
