// UnpackTpw on a 1 MiB picture packed by the toolkit's packer, beside zlib,
// libdeflate and lz4 decompressing the same picture and a plain memcpy of it,
// on two pictures: flat (gradients and shapes, argument 0) and the same with
// noise in every pixel (argument 1), as photographs and dithered art have.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tools/lib/tpw_pack.h"
#include "vm/tpw.h"

#if __has_include(<zlib.h>)
#include <zlib.h>
// Set when the header is found, and the matching benchmark further down is compiled only then, so
// a build that can see the header must also link the library.
#define VOMARIN_HAVE_ZLIB 1
#endif
#if __has_include(<libdeflate.h>)
#include <libdeflate.h>
#define VOMARIN_HAVE_LIBDEFLATE 1
#endif
#if __has_include(<lz4.h>)
#include <lz4.h>
#include <lz4hc.h>
#define VOMARIN_HAVE_LZ4 1
#endif

namespace {

constexpr size_t kSize = size_t(1) << 20;
constexpr int kWidth = 640;
constexpr int kStride = kWidth * 3;

// A game picture: a sky gradient, flat shapes with dark outlines, a textured
// patch, rows bottom-up in blue green red.
std::vector<uint8_t> Picture(bool noisy) {
    // The fixed seed and the plain % on the generator's output give the same pixels with any
    // standard library, which std::uniform_int_distribution would not promise.
    std::mt19937 rng(42);
    std::vector<uint8_t> b(kSize);
    // 1048576 / 1920 gives 546 whole rows, and the + 1 adds the partial one: row 546 starts at
    // byte 1048320 and has room for 85 pixels. The break below ends it there, and the one byte
    // left over stays 0.
    const int height = int(kSize / kStride) + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            size_t at = size_t(y) * kStride + size_t(x) * 3;
            if (at + 3 > kSize) break;
            uint8_t px[3] = {uint8_t(255 - y / 3), uint8_t(180 - y / 4), uint8_t(90 + y / 5)};
            int dx = x - 320, dy = y - 300;
            int r2 = dx * dx + dy * dy;
            if (r2 < 150 * 150) {
                bool edge = r2 > 147 * 147;
                px[0] = edge ? 20 : 60, px[1] = edge ? 20 : 110, px[2] = edge ? 30 : 230;
                // Alternate 40-pixel squares get a green that shifts slowly with the row: dy / 8
                // runs from -18 to 18 here, so the value stays between 92 and 128.
                if (!edge && (x / 40 + y / 40) % 2 == 0) px[1] = uint8_t(110 + dy / 8);
            }
            if (x > 40 && x < 200 && y > 380 && y < 520) {
                px[0] = uint8_t(80 + rng() % 24), px[1] = uint8_t(140 + rng() % 24), px[2] = 60;
            }
            if (y > 100 && y < 140 && x > 400 && x < 600) px[0] = px[1] = px[2] = 250;
            // The sum wraps in a byte, so 250 + 7 is stored as 1. These draws come from the same
            // generator as the textured patch, so the patch's own values differ between the two
            // pictures as well.
            if (noisy)
                for (uint8_t& c : px) c = uint8_t(c + rng() % 8);
            std::memcpy(&b[at], px, 3);
        }
    }
    return b;
}

// The first call builds both pictures, and later calls only hand out references to them. The
// argument is used as an index unchecked, so it must be 0 or 1.
const std::vector<uint8_t>& Data(int noisy) {
    static const std::vector<uint8_t> data[2] = {Picture(false), Picture(true)};
    return data[noisy];
}

const std::vector<uint8_t>& Packed(int noisy) {
    static const std::vector<uint8_t> packed[2] = {[] {
                                                       const uint16_t units[] = {kStride};
                                                       return PackTpw(Data(0), units);
                                                   }(),
                                                   [] {
                                                       const uint16_t units[] = {kStride};
                                                       return PackTpw(Data(1), units);
                                                   }()};
    return packed[noisy];
}

void Report(benchmark::State& state, size_t packedSize) {
    // Counts unpacked bytes, not packed ones, so the throughput of every decoder and of memcpy can
    // be compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.counters["packed_bytes"] = double(packedSize);
    state.SetLabel(state.range(0) ? "noisy" : "flat");
}

void BM_UnpackTpw(benchmark::State& state) {
    const std::vector<uint8_t>& packed = Packed(int(state.range(0)));
    for (auto _ : state) {
        auto out = UnpackTpw(packed);
        // Keeps the compiler from dropping the unpacking as unused. The result is dereferenced
        // without a test because kChecked has already unpacked both pictures before the benchmarks
        // run.
        benchmark::DoNotOptimize(out->data());
    }
    Report(state, packed.size());
}
BENCHMARK(BM_UnpackTpw)->Arg(0)->Arg(1);

#ifdef VOMARIN_HAVE_ZLIB
void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data(int(state.range(0)));
    uLongf packedSize = compressBound(uLong(data.size()));
    std::vector<uint8_t> packed(packedSize);
    // packedSize goes in as the buffer's capacity and comes back as the compressed length, which
    // the resize then trims to.
    compress2(packed.data(), &packedSize, data.data(), uLong(data.size()), Z_DEFAULT_COMPRESSION);
    packed.resize(packedSize);
    for (auto _ : state) {
        // Allocated per run like UnpackTpw's result, so all pay for their buffer.
        std::vector<uint8_t> out(data.size());
        // Set again on every pass, because uncompress takes it as the capacity and overwrites it
        // with the length written.
        uLongf outSize = uLongf(out.size());
        uncompress(out.data(), &outSize, packed.data(), uLong(packed.size()));
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, packed.size());
}
BENCHMARK(BM_ZlibInflate)->Arg(0)->Arg(1);
#endif

#ifdef VOMARIN_HAVE_LIBDEFLATE
void BM_LibdeflateInflate(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data(int(state.range(0)));
    libdeflate_compressor* c = libdeflate_alloc_compressor(6);
    // This is raw deflate, without the zlib wrapper and its checksum, so the decoder has slightly
    // less to do than uncompress has above.
    std::vector<uint8_t> packed(libdeflate_deflate_compress_bound(c, data.size()));
    // The compression runs before resize changes anything, so packed.size() inside the call is
    // still the full bound.
    packed.resize(
        libdeflate_deflate_compress(c, data.data(), data.size(), packed.data(), packed.size()));
    libdeflate_free_compressor(c);
    // Made once outside the timed loop, so its allocation is not part of the figure.
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    for (auto _ : state) {
        std::vector<uint8_t> out(data.size());
        size_t got = 0;
        libdeflate_deflate_decompress(d, packed.data(), packed.size(), out.data(), out.size(),
                                      &got);
        benchmark::DoNotOptimize(out.data());
    }
    libdeflate_free_decompressor(d);
    Report(state, packed.size());
}
BENCHMARK(BM_LibdeflateInflate)->Arg(0)->Arg(1);
#endif

#ifdef VOMARIN_HAVE_LZ4
void BM_Lz4Decompress(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data(int(state.range(0)));
    std::vector<char> packed(size_t(LZ4_compressBound(int(data.size()))));
    // The high-compression encoder costs time only here, outside the loop; its output is ordinary
    // LZ4 data for the usual decoder.
    packed.resize(
        size_t(LZ4_compress_HC(reinterpret_cast<const char*>(data.data()), packed.data(),
                               int(data.size()), int(packed.size()), LZ4HC_CLEVEL_DEFAULT)));
    for (auto _ : state) {
        std::vector<uint8_t> out(data.size());
        LZ4_decompress_safe(packed.data(), reinterpret_cast<char*>(out.data()), int(packed.size()),
                            int(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, packed.size());
}
BENCHMARK(BM_Lz4Decompress)->Arg(0)->Arg(1);
#endif

void BM_Memcpy(benchmark::State& state) {
    const std::vector<uint8_t>& data = Data(int(state.range(0)));
    for (auto _ : state) {
        std::vector<uint8_t> out(data.size());
        // The baseline still pays for allocating and zero-filling its buffer, as the library
        // decoders above do.
        std::memcpy(out.data(), data.data(), data.size());
        benchmark::DoNotOptimize(out.data());
    }
    Report(state, data.size());
}
BENCHMARK(BM_Memcpy)->Arg(0)->Arg(1);

// The packer must give back the picture, or the figures mean nothing.
const bool kChecked = [] {
    // Runs during static initialisation, ahead of main, so a mismatch stops the program before it
    // prints any figure.
    for (int noisy : {0, 1}) {
        auto out = UnpackTpw(Packed(noisy));
        if (!out || *out != Data(noisy)) std::abort();
    }
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
