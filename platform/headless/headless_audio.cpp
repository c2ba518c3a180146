/*
 * Drives the mixer from virtual time instead of a sound device. RenderUntil converts the time to a
 * frame total and mixes only what framesDone_ still lacks, writing it out while a capture is open.
 */
#include "platform/headless/headless_audio.h"

#include <algorithm>
#include <vector>

HeadlessAudio::HeadlessAudio(const std::string& cdDir, const std::string& gameDir)
    : lines(&mixer), cd(mixer, CdTracks::Mode::Synchronous, cdDir, gameDir) {}

HeadlessAudio::~HeadlessAudio() {
    CloseCapture();
}

bool HeadlessAudio::OpenCapture(const std::string& path) {
    return wav_.Open(path);
}

bool HeadlessAudio::CloseCapture() {
    return wav_.Close();
}

void HeadlessAudio::RenderUntil(uint32_t virtualMsSinceStart) {
    // Computed from the whole elapsed time, so rounding does not build up over calls; an earlier
    // time mixes nothing.
    uint64_t target = (uint64_t(virtualMsSinceStart) + leadMs_) * SoundMixer::kOutputRate / 1000;
    if (!wav_.IsOpen()) {
        // Nobody hears this sound: only where each clip and the CD have got to matters.
        if (framesDone_ < target) mixer.Advance(target - framesDone_);
        framesDone_ = std::max(framesDone_, target);
        cd.DeliverNotices();
        return;
    }
    std::vector<int16_t> out;
    while (framesDone_ < target) {
        size_t n = size_t(std::min<uint64_t>(target - framesDone_, 4096));
        out.resize(n * 2);
        mixer.Render(out.data(), n);
        if (wav_.IsOpen()) wav_.Write(out.data(), n);
        framesDone_ += n;
    }
    cd.DeliverNotices();
}
