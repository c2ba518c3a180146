/*
 * Builds the services of a run on a virtual clock, lends them to the platform as raw pointers, and
 * ends them with an exit code. Init must succeed before FillPlatform, Attach, AfterFrame or
 * Finish, which use what it makes. AfterFrame mixes sound up to the clock's time, and Finish
 * closes the outputs.
 */
#include "app/scripted_run.h"

#include <cstdio>

#include "engine/engine.h"

bool ScriptedRun::Init(const Options& o, const GameLocation& game, std::string& error) {
    // Without --now the run starts at a fixed local time, so it is the same every time.
    LocalTime start{2000, 1, 1, 0, 0, 0, 6};
    if (!o.now.empty() && !ParseLocalTime(o.now, start)) {
        error = "--now wants \"YYYY-MM-DD HH:MM:SS\", not \"" + o.now + "\"";
        return false;
    }
    if (!o.inputFile.empty() && !LoadInputScript(o.inputFile, script_, error)) return false;
    clock_ = std::make_unique<VirtualClock>(o.clockStart, o.clockStep, start);
    // The log takes the clock, so the clock is made first. The host and the boxes below take
    // Log(), which gives the null log until json_ is set.
    if (!o.eventsFile.empty()) {
        json_ = JsonEventLog::Open(o.eventsFile, clock_.get(), error);
        if (!json_) return false;
    }
    host_ = std::make_unique<HeadlessHost>(Log(), o.codepage);
    boxes_ = std::make_unique<HeadlessBoxes>(Log(), script_.boxAnswers);
    audio_ = std::make_unique<HeadlessAudio>(o.cdDir, game.baseDirectory);
    audioOut_ = o.audioOut;
    if (!o.audioOut.empty() && !audio_->OpenCapture(o.audioOut)) {
        error = "cannot write the audio capture " + o.audioOut;
        return false;
    }
    return true;
}

void ScriptedRun::FillPlatform(Platform& p, int codepage) {
    p.clock = clock_.get();
    p.host = host_.get();
    p.boxes = boxes_.get();
    p.log = &Log();
    p.sound = &audio_->mixer;
    p.mixer = &audio_->lines;
    p.cd = &audio_->cd;
    p.codepage = codepage;
}

void ScriptedRun::Attach(Engine& engine) {
    audio_->cd.onComplete = [&engine](uint32_t deviceId) { engine.PostCdCompletion(deviceId); };
}

void ScriptedRun::AfterFrame() {
    audio_->RenderUntil(uint32_t(clock_->Elapsed()));
}

int ScriptedRun::Finish(int exitCode) {
    if (!audio_->CloseCapture()) {
        std::fprintf(stderr, "vomarin: cannot write the audio capture %s\n", audioOut_.c_str());
        exitCode = 1;
    }
    // Recorded after the capture is closed, so a failed capture is logged as code 1. A failure to
    // close the log itself can only change the returned code.
    Log().Record("exit", {{"code", exitCode}});
    std::string error;
    if (json_ && !json_->Close(error)) {
        std::fprintf(stderr, "vomarin: %s\n", error.c_str());
        exitCode = 1;
    }
    return exitCode;
}
