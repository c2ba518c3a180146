// The web build's interactive backend: the player page's canvas, input and
// sound (page/player.js). The engine runs on a frame clock that follows
// performance.now(), and its frames take turns with the browser: after a frame
// that showed something until the next animation frame, after an idle one
// until the machine's next deadline or the player's input (the desktop's idle
// rule), so a still screen costs the page next to nothing. The page's pointer,
// keyboard and composition events become the same window messages as the
// other backends' (through the scripted player's rules, fed live). Message
// boxes are the engine's own, drawn on the canvas (web_boxes.h); while one is
// open the game's clock stands still and its sound goes on.
#include <algorithm>
#include <cstdio>
#include <string>
#include <variant>

#include "app/backend.h"
#include "engine/engine.h"
#include "engine/text_hook.h"
#include "gfx/display.h"
#include "platform/headless/headless_event_loop.h"
#include "platform/headless/headless_host.h"
#include "platform/shared/cd_tracks.h"
#include "platform/shared/mixer_lines.h"
#include "platform/shared/sound_mixer.h"
#include "platform/shared/system_clock.h"
#include "platform/web/web_boxes.h"
#include "platform/web/web_live_text.h"
#include "platform/web/web_page.h"
#include "platform/web/web_scaling.h"
#include "platform/web/web_screen.h"
#include "text/text_state.h"

namespace {

// The page records no events; the window's title (the game's, from its .ini
// or its scripts) becomes the tab's.
class PageEventLog final : public EventLog {
public:
    void Record(std::string_view ev, std::initializer_list<EventField> fields) override {
        if (ev != "title") return;
        for (const EventField& f : fields)
            if (f.key == "text")
                if (const std::string* text = std::get_if<std::string>(&f.value))
                    web_page::SetTitle(*text);
    }
};

class WebBackend final : public Backend {
public:
    WebBackend(const Options& o, const GameLocation& game)
        : clock_(o.clockStart, 0, SystemClock().Local()),
          host_(log_, o.codepage),
          boxes_(platform_),
          loop_(clock_, log_, {}, RunLimits{}, o.codepage, &host_),
          lines_(&mixer_),
          cd_(mixer_, CdTracks::Mode::Synchronous, o.cdDir, game.baseDirectory),
          lastReal_(uint64_t(web_page::NowMs())) {
        platform_.clock = &clock_;
        platform_.host = &host_;
        platform_.boxes = &boxes_;
        platform_.log = &log_;
        platform_.loop = &loop_;
        platform_.screen = &screen_;
        platform_.sound = &mixer_;
        platform_.mixer = &lines_;
        platform_.cd = &cd_;
        platform_.codepage = o.codepage;
        boxes_.whileOpen = [this] { SoundWhileBoxOpen(); };
    }

    Platform& GetPlatform() override { return platform_; }
    uint64_t ElapsedMs() override { return clock_.Elapsed(); }
    void Attach(Engine& engine) override {
        cd_.onComplete = [&engine](uint32_t deviceId) { engine.PostCdCompletion(deviceId); };
        // What the player reads also goes to the page's live region, after
        // --texthook's file when there is one.
        TextState& text = Text(engine.machine);
        text.textHook = [this, file = std::move(text.textHook)](Machine& m,
                                                                const ReadRecord& record) {
            if (file) file(m, record);
            web_page::ReadAloud(TextHookRecordLine(clock_.Elapsed(), m, record));
        };
        // The settings panel's scale mode and filter place the page's canvas
        // at once; full screen is the game's own, as Alt+Enter.
        engine.app.settings.applyDisplay = [&engine](const DisplaySettings& d) {
            web_page::SetScaling(d.scaleMode, d.filter);
            if (d.fullScreen != IsFullScreen(engine.machine))
                SetFullScreen(engine.machine, d.fullScreen);
        };
    }

    void AfterFrame(Engine& engine, bool idle) override {
        RenderSound();
        web_page::Wait(idle ? int(engine.NextDeadlineMs()) : -1);
        // The next frame's clock moves by the real time that passed.
        uint64_t real = uint64_t(web_page::NowMs());
        uint64_t step = std::min<uint64_t>(real - std::min(real, lastReal_), 1000);
        lastReal_ = real;
        clock_.SetStep(uint32_t(step));
        // A press right after a move waits for the next frame: the game sees
        // the pointer arrive before its button, as with a mouse (a touch moves
        // and presses at once).
        bool moved = false;
        for (auto& pending = web_page::PendingInput(); !pending.empty(); pending.pop_front()) {
            InputKind kind = pending.front().kind;
            if (moved && (kind == InputKind::LButton || kind == InputKind::RButton)) break;
            moved = moved || kind == InputKind::Move;
            InputEvent ev = std::move(pending.front());
            ev.ms = clock_.Elapsed() + step;
            loop_.Append(std::move(ev));
        }
        loop_.AfterFrame(idle);
    }

    int Finish(Engine&, int exitCode) override {
        RenderSound();
        web_page::Ended(exitCode);
        return exitCode;
    }

private:
    // The sound is mixed further ahead than an idle engine sleeps, so Web
    // Audio never runs dry while it sleeps.
    static constexpr uint64_t kSoundLeadMs = Engine::kLongestIdleMs + 40;

    // Everything mixed up to the sound's lead past the frame's time (and the
    // time boxes were open) goes to Web Audio.
    void RenderSound() {
        uint64_t target =
            (clock_.Elapsed() + boxMs_ + kSoundLeadMs) * SoundMixer::kOutputRate / 1000;
        while (framesDone_ < target) {
            size_t n = size_t(std::min<uint64_t>(target - framesDone_, 4096));
            samples_.resize(n * 2);
            mixer_.Render(samples_.data(), n);
            web_page::PlaySamples(samples_.data(), n);
            framesDone_ += n;
        }
        cd_.DeliverNotices();
    }

    // A box's turn: the real time since the last one is the sound's, not the game's.
    void SoundWhileBoxOpen() {
        uint64_t real = uint64_t(web_page::NowMs());
        boxMs_ += std::min<uint64_t>(real - std::min(real, lastReal_), 1000);
        lastReal_ = real;
        RenderSound();
    }

    Platform platform_;
    PageEventLog log_;
    VirtualClock clock_;
    HeadlessHost host_;
    WebScreen screen_;
    WebBoxes boxes_;
    HeadlessEventLoop loop_;
    SoundMixer mixer_;
    MixerLines lines_;
    CdTracks cd_;
    std::vector<int16_t> samples_;
    uint64_t framesDone_ = 0;
    uint64_t boxMs_ = 0;
    uint64_t lastReal_;
};

}  // namespace

std::unique_ptr<Backend> CreateWebBackend(const Options& options, const GameLocation& game,
                                          Preferences&, std::string& error) {
    if (!web_page::Interactive()) {
        error = "without --headless the web player runs in its page (./run-web.sh)";
        return nullptr;
    }
    return std::make_unique<WebBackend>(options, game);
}

// The page shows the engine's last line when a start fails (page/player.js).
void ShowStartupFailureBox(const Options&, const StartupFailure&, UiLanguage) {}
