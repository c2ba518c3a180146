/*
 * Stands in for a sound device, its buffers and a CD player, and makes no sound. The device keeps
 * a shared record of each buffer it creates, so a test can read what was done to a buffer, or
 * clear its playing flag to end a play, while the code under test owns the buffer object. The CD
 * fake works differently: it logs open, close, play and stop as strings in call order and answers
 * from flags that a test sets beforehand.
 */
#pragma once
// Fake devices that let a test end a play, fail a write or fail a CD command.
#include <memory>
#include <string>
#include <vector>

#include "platform/cd_player.h"
#include "platform/sound_device.h"
#include "platform/win32_ids.h"

struct FakeBufferState {
    bool playing = false, looping = false;
    int32_t volume = 0, pan = 0;
    int plays = 0, writes = 0, failWrites = 0;
};

class FakeBuffer final : public SoundBuffer {
public:
    explicit FakeBuffer(std::shared_ptr<FakeBufferState> s) : s_(std::move(s)) {}
    bool Write(std::span<const uint8_t>) override {
        // Failures count down, so a count of 1 refuses the first write and accepts the second. A
        // refused write does not add to writes.
        if (s_->failWrites > 0) {
            --s_->failWrites;
            return false;
        }
        ++s_->writes;
        return true;
    }
    bool Play(bool looped) override {
        s_->playing = true;
        s_->looping = looped;
        ++s_->plays;
        return true;
    }
    bool Stop() override {
        s_->playing = false;
        return true;
    }
    bool SetPosition(uint32_t) override { return true; }
    uint32_t Status() override {
        // The looping flag survives Stop, so it is reported only together with playing.
        return s_->playing ? win32::DSBSTATUS_PLAYING | (s_->looping ? win32::DSBSTATUS_LOOPING : 0)
                           : 0;
    }
    bool SetVolume(int32_t v) override {
        s_->volume = v;
        return true;
    }
    int32_t Volume() override { return s_->volume; }
    bool SetPan(int32_t p) override {
        s_->pan = p;
        return true;
    }
    int32_t Pan() override { return s_->pan; }

private:
    std::shared_ptr<FakeBufferState> s_;
};

class FakeSound final : public SoundDevice {
public:
    bool openOk = true;
    int failWritesOfNext = 0;
    std::vector<std::shared_ptr<FakeBufferState>> buffers;
    bool Open() override { return openOk; }
    void Close() override {}
    std::unique_ptr<SoundBuffer> CreateBuffer(const PcmFormat&, uint32_t) override {
        auto s = std::make_shared<FakeBufferState>();
        // Copied when the buffer is created: set failWritesOfNext before the load. It is not
        // reset, so later buffers start with the same count.
        s->failWrites = failWritesOfNext;
        buffers.push_back(s);
        return std::make_unique<FakeBuffer>(s);
    }
};

class FakeCd final : public CdPlayer {
public:
    int tracks = 10;
    bool failOpen = false, failPlay = false, failStop = false, failClose = false;
    std::vector<std::string> calls;
    bool playing = false;
    bool Open(const std::string& label) override {
        calls.push_back("open " + label);
        return !failOpen;
    }
    bool Close() override {
        calls.push_back("close");
        return !failClose;
    }
    int TrackCount() override { return tracks; }
    bool IsAudioTrack(int t) override { return t >= 1 && t <= tracks; }
    bool Play(int t) override {
        calls.push_back("play " + std::to_string(t));
        playing = !failPlay;
        return !failPlay;
    }
    bool Stop() override {
        calls.push_back("stop");
        playing = false;
        return !failStop;
    }
    bool IsPlaying() override { return playing; }
    // Tests pass this number to OnPlayFinished for a notice that must count, and 99 for one that
    // must not.
    uint32_t DeviceId() override { return 7; }
};
