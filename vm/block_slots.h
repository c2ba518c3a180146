#pragma once
#include <cstdint>
#include <string_view>

#include "vm/machine.h"

// The operations on the DataArchives and BlockSlots tables. Every one fails
// (false) for a slot number not below its table's size and shows nothing;
// the commands turn the results into ErrorCodes or a result variable.

// No block is larger: a 32-bit process never got more, and a size from a
// broken script (a negative number read as unsigned) must not take the
// machine's memory. A larger request is treated as a failed allocation.
constexpr uint32_t kLargestBlock = 0x10000000;

// What the block slots hold, recorded in the game's memory budget.
void RecordBlockMemory(Machine& m);

// OpenArchive(BaseDirectory + name) on the slot's archive (closed first).
bool OpenDataArchive(Machine& m, uint8_t slot, std::string_view name);
// Frees the block slot, then loads the entry (TPW-unpacked when packed);
// a failed load leaves the slot empty.
bool LoadBlock(Machine& m, uint8_t block, uint8_t archive, uint16_t entry);
// n = 0: false, nothing changes. Otherwise the slot gets n zero bytes (a
// block with no data when they cannot be had, the budget's refusal then
// kept for the command) and the result is true.
bool CreateEmptyBlock(Machine& m, uint8_t slot, uint32_t n);
bool FreeBlock(Machine& m, uint8_t slot);
// The whole file becomes the slot's block, bytes as they are. A missing,
// empty, unreadable or short file fails and leaves the old block in place.
bool LoadBlockFromFile(Machine& m, uint8_t slot, std::string_view name);
// Writes the block's bytes as the file, replacing it only once the new file
// is complete. False for an empty slot or block, a refused name or a failed write.
bool SaveBlockToFile(Machine& m, uint8_t slot, std::string_view name);
// Copies n bytes between (or within) blocks. Refused, touching nothing, when
// either slot is empty or either range reaches outside its block.
bool CopyBlockBytes(Machine& m, uint8_t dst, uint32_t dstOffset, uint8_t src, uint32_t srcOffset,
                    uint32_t n);
