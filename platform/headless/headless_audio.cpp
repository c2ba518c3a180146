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
    uint64_t target = uint64_t(virtualMsSinceStart) * SoundMixer::kOutputRate / 1000;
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
