#pragma once
#include <memory>
#include <string>

#include "app/options.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_boxes.h"
#include "platform/headless/headless_host.h"
#include "platform/platform.h"
#include "platform/replay/input_script.h"
#include "platform/replay/json_event_log.h"
#include "platform/replay/virtual_clock.h"
#include "script/game_location.h"

class Engine;

// What a run on the virtual clock has whatever shows its picture (the headless
// display, or the real window of a desktop replay): the clock, the scripted
// player and box answers, the event log, the host that can fail a write, and
// the sound mixed on that clock into --audio-out.
class ScriptedRun {
public:
    // False, with `error` set, for a bad --now, input file, event log or capture file.
    bool Init(const Options& o, const GameLocation& game, std::string& error);
    // Sets every service but the loop and the screen, which the backend adds.
    void FillPlatform(Platform& p, int codepage);
    // A track's end reaches the window procedure as MM_MCINOTIFY, as MCI posted it.
    void Attach(Engine& engine);
    // After every frame: the sound up to this frame's time.
    void AfterFrame();
    // Closes the capture, writes the exit event and closes the log; gives the
    // process's exit code (1 when one of them could not be written).
    int Finish(int exitCode);
    // A run restored from a snapshot: its first frame is the one after the
    // snapshot, whose sound the snapshot had set up but not yet mixed.
    void ResumeFromSnapshot() { audio_->SetRenderLead(clock_->Step()); }

    VirtualClock& Clock() { return *clock_; }
    EventLog& Log() { return json_ ? static_cast<EventLog&>(*json_) : null_; }
    HeadlessHost* Host() { return host_.get(); }
    // The scripted player's events, handed to the backend's loop once.
    std::vector<InputEvent> TakeEvents() { return std::move(script_.events); }

private:
    InputScript script_;
    NullEventLog null_;
    std::unique_ptr<VirtualClock> clock_;
    std::unique_ptr<JsonEventLog> json_;
    std::unique_ptr<HeadlessHost> host_;
    std::unique_ptr<HeadlessBoxes> boxes_;
    std::unique_ptr<HeadlessAudio> audio_;
    std::string audioOut_;
};
