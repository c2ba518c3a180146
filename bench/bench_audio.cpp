// Mixing cost: four clips and one CD stream, against real time.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "platform/shared/cd_tracks.h"
#include "platform/shared/sound_mixer.h"

namespace {

namespace fs = std::filesystem;

// Measures what SoundMixer::Render costs with four looping clips and one CD track playing. Both
// benchmarks write a WAV track to a temporary directory, open it through CdTracks, start the clips
// and pull blocks of 1024 stereo frames. One runs the CD synchronously and renders a minute per
// iteration; the other runs it threaded and times single periods. The clips differ in sample size,
// channels and rate, and they loop so that none drops out of the mix. The returned buffers are
// held until the benchmark ends.
std::unique_ptr<SoundBuffer> Clip(SoundMixer& mixer, uint16_t bits, uint16_t channels,
                                  uint32_t rate) {
    PcmFormat f;
    f.bitsPerSample = bits;
    f.channels = channels;
    f.samplesPerSec = rate;
    // Bytes per frame: 16-bit stereo gives 16 / 8 * 2 = 4, 8-bit mono gives 1.
    f.blockAlign = uint16_t(bits / 8 * channels);
    std::vector<uint8_t> bytes(size_t(rate) * f.blockAlign);  // one second
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7);
    auto b = mixer.CreateBuffer(f, uint32_t(bytes.size()));
    b->Write(bytes);
    b->SetVolume(-600);
    // Spreads the clips by rate: 44100 gives 600, 22050 gives -450, 11025 gives 525 and 48000
    // gives -1500.
    b->SetPan(int32_t(rate % 3000) - 1500);
    b->Play(true);
    return b;
}

fs::path WriteTrack(int seconds) {
    fs::path dir = fs::temp_directory_path() / "vomarin_bench_cd";
    fs::create_directories(dir);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir / "track01.wav").string().c_str(), SFM_WRITE, &info);
    std::vector<int16_t> s(44100 * 2);
    // The index runs over interleaved samples, so left and right are neighbouring steps of one
    // sine.
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000 * std::sin(double(i) * 0.01));
    // The length is in frames, 44100 of them from 88200 samples; the same second is written again
    // and again.
    for (int i = 0; i < seconds; ++i) sf_writef_short(f, s.data(), 44100);
    sf_close(f);
    return dir;
}

// 60 s of output per iteration; the counter shows how many times faster than real time.
void BM_MixFourClipsAndCd60s(benchmark::State& state) {
    // The loop below renders 2584 blocks, 2646016 frames, a little over 60 s, so the track needs
    // the extra second to last the whole iteration.
    fs::path dir = WriteTrack(61);
    SoundMixer mixer;
    CdTracks cd(mixer, CdTracks::Mode::Synchronous, "", dir.string());
    cd.Open("");
    auto a = Clip(mixer, 16, 2, 44100);
    auto b = Clip(mixer, 16, 1, 22050);
    auto c = Clip(mixer, 8, 1, 11025);
    auto d = Clip(mixer, 8, 2, 48000);
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        cd.Play(1);
        for (size_t done = 0; done < 60 * 44100; done += 1024) {
            mixer.Render(out.data(), 1024);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["x_realtime"] =
        benchmark::Counter(60.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(dir);
}
BENCHMARK(BM_MixFourClipsAndCd60s)->Unit(benchmark::kMillisecond);

// The desktop callback's work for one 1024-frame period: four clips and the CD
// ring buffer filled by the worker thread.
void BM_DesktopPeriod1024(benchmark::State& state) {
    fs::path dir = WriteTrack(5);
    SoundMixer mixer;
    CdTracks cd(mixer, CdTracks::Mode::Threaded, "", dir.string());
    cd.Open("");
    auto a = Clip(mixer, 16, 2, 44100);
    auto b = Clip(mixer, 16, 1, 22050);
    auto c = Clip(mixer, 8, 1, 11025);
    auto d = Clip(mixer, 8, 2, 48000);
    std::vector<int16_t> out(1024 * 2);
    cd.Play(1);
    for (auto _ : state) {
        mixer.Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
        // 5 s hold about 215 periods, fewer than a run may take, so a track that has stopped is
        // started again to keep the CD in the mix.
        if (!cd.IsPlaying()) cd.Play(1);
    }
    cd.Close();
    fs::remove_all(dir);
}
BENCHMARK(BM_DesktopPeriod1024)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
