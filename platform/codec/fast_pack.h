#pragma once
#include <cstdint>
#include <span>
#include <vector>

// LZ4 block compression: pictures of flat colours and text shrink well at
// gigabytes a second, so a whole-engine snapshot costs a few milliseconds.
std::vector<uint8_t> PackFast(std::span<const uint8_t> in);
// The same into `scratch` (grown when too small, never shrunk, so a buffer
// kept across calls is allocated once); gives the packed length, 0 on failure.
size_t PackFastInto(std::span<const uint8_t> in, std::vector<uint8_t>& scratch);
// Unpacks exactly `size` bytes; false for damaged data or any other length
// (never a read or write outside the buffers).
bool UnpackFast(std::span<const uint8_t> in, uint32_t size, std::vector<uint8_t>& out);
// CRC-32 (zlib's), for telling a damaged file from a sound one.
uint32_t Crc32Of(std::span<const uint8_t> in);
