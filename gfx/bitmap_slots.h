#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "gfx/gfx_state.h"

// The slot operations. A slot number at or beyond the slot count, or a
// required bitmap missing, makes an operation do nothing and report failure
// (0 for the size queries).

// Creates the slot table and the image-archive table as system open does.
void CreateSlotTables(GfxState& g, uint8_t imageArchiveCount, uint8_t bitmapSlotCount);
// Frees every slot's bitmap and both tables.
void DestroySlotTables(GfxState& g);

// Puts `bitmap` (may be null) into the slot, freeing the old one. A running
// wipe that reads or writes the old bitmap is stopped first, so no transition
// ever touches a freed picture.
void ReplaceSlotBitmap(Machine& m, uint8_t slot, std::unique_ptr<Bitmap> bitmap);

// An image entry of an image archive as a new bitmap; null when the entry is
// missing or cannot be read, or when it would pass the budget (when one is
// given: its refusal is then kept for the error line).
std::unique_ptr<Bitmap> LoadBitmapFromArchive(Archive& archive, uint16_t entry,
                                              MemoryBudget* budget = nullptr);
// What the slots' pictures hold, recorded in the game's memory budget.
void RecordBitmapMemory(Machine& m);

bool LoadSlotBitmap(Machine& m, uint8_t slot, uint8_t archive, uint16_t entry);
bool CreateSlotBitmap(Machine& m, uint8_t slot, uint16_t width, uint16_t height, bool withMask);
void FreeSlotBitmap(Machine& m, uint8_t slot);
bool SetSlotViewSize(Machine& m, uint8_t slot, uint16_t width, uint16_t height);
bool SetSlotSourceOrigin(Machine& m, uint8_t slot, int16_t x, int16_t y);
bool SetSlotLogicalSize(Machine& m, uint8_t slot, uint16_t width, uint16_t height);
uint16_t GetSlotLogicalWidth(Machine& m, uint8_t slot);
uint16_t GetSlotLogicalHeight(Machine& m, uint8_t slot);
bool FillSlotRect(Machine& m, uint8_t slot, int16_t x, int16_t y, uint16_t width, uint16_t height,
                  uint32_t color, uint8_t maskValue);
bool CopySlotRect(Machine& m, uint8_t dstSlot, uint8_t srcSlot, int16_t dstX, int16_t dstY,
                  int16_t srcX, int16_t srcY, uint16_t width, uint16_t height);
bool DrawSlotRect(Machine& m, uint8_t dstSlot, uint8_t srcSlot, int16_t dstX, int16_t dstY,
                  int16_t srcX, int16_t srcY, uint16_t width, uint16_t height);
void SetColorKey(Machine& m, uint8_t slot, uint8_t byte0, uint8_t byte1, uint8_t byte2);
void SetColorKeyEnabled(Machine& m, uint8_t slot, uint8_t on);
void SetReplaceEnabled(Machine& m, uint8_t slot, uint8_t on);
void SetReplaceFromColor(Machine& m, uint8_t slot, uint8_t red, uint8_t green, uint8_t blue);
void SetReplaceToColor(Machine& m, uint8_t slot, uint8_t red, uint8_t green, uint8_t blue);
void SetOpacityLevel(Machine& m, uint8_t slot, int32_t level);
