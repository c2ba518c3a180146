#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// A 16-bit stereo 44100 Hz WAV file written as the mixer produces it; the
// header's sizes are fixed up at close.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool Open(const std::string& path);
    bool Write(const int16_t* frames, size_t count);
    bool Close();
    bool IsOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    uint64_t dataBytes_ = 0;
    bool failed_ = false;
};
