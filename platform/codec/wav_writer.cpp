/*
 * Streams 16-bit stereo samples to a WAV file whose length is known only at the end. Open writes a
 * header with a zero data size, Write appends samples and counts their bytes, and Close seeks back
 * to put the final sizes in. A failed write is remembered in failed_, so a later Close still
 * reports it.
 */
#include "platform/codec/wav_writer.h"

#include "platform/shared/utf8_file.h"

#include <algorithm>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// The result is 44 bytes. The RIFF size leaves out its own 8 leading bytes, hence 36 for the rest
// of the header plus the samples.
std::vector<uint8_t> Header(uint32_t dataBytes) {
    std::vector<uint8_t> h;
    h.insert(h.end(), {'R', 'I', 'F', 'F'});
    Put32(h, 36 + dataBytes);
    h.insert(h.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(h, 16);
    Put16(h, 1);          // PCM
    Put16(h, 2);          // stereo
    Put32(h, 44100);      // rate
    Put32(h, 44100 * 4);  // bytes per second
    Put16(h, 4);          // block alignment
    Put16(h, 16);         // bits
    h.insert(h.end(), {'d', 'a', 't', 'a'});
    Put32(h, dataBytes);
    return h;
}

}  // namespace

WavWriter::~WavWriter() {
    Close();
}

bool WavWriter::Open(const std::string& path) {
    Close();
    file_ = OpenFileUtf8(path, "wb");
    if (file_ == nullptr) return false;
    dataBytes_ = 0;
    failed_ = false;
    // Holds the header's place, so that Close can overwrite it without moving the samples.
    std::vector<uint8_t> h = Header(0);
    failed_ = std::fwrite(h.data(), 1, h.size(), file_) != h.size();
    return !failed_;
}

bool WavWriter::Write(const int16_t* frames, size_t count) {
    if (file_ == nullptr) return false;
    std::vector<uint8_t> bytes(count * 4);
    for (size_t i = 0; i < count * 2; ++i) {
        // Low byte first on any host: -2 is 0xFFFE and is stored as FE FF.
        bytes[2 * i] = uint8_t(uint16_t(frames[i]));
        bytes[2 * i + 1] = uint8_t(uint16_t(frames[i]) >> 8);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
    dataBytes_ += bytes.size();
    return !failed_;
}

bool WavWriter::Close() {
    if (file_ == nullptr) return true;
    // A RIFF size field is 32 bits: a longer capture keeps its samples but
    // reports the largest size the header can hold.
    uint32_t size = uint32_t(std::min<uint64_t>(dataBytes_, 0xFFFFFFFFull - 36 - 3) & ~3ull);
    // At the cap, size is 4294967256, so the 36 added in Header still fits 32 bits.
    std::vector<uint8_t> h = Header(size);
    if (std::fseek(file_, 0, SEEK_SET) != 0 ||
        std::fwrite(h.data(), 1, h.size(), file_) != h.size())
        failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}
