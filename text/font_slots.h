#pragma once
#include <cstdint>
#include <string_view>

#include "text/text_state.h"

// The ten font slots. A slot number of 10 or more is ignored; its queries give
// none or 0.
void CreateFontSlots(Machine& m);
void DestroyFontSlots(Machine& m);
FontSlot* GetFontSlot(Machine& m, uint8_t slot);
void SetFontBox(Machine& m, uint8_t slot, int width, int height);
void SetFontFamily(Machine& m, uint8_t slot, uint8_t family);
void SetFontWeight(Machine& m, uint8_t slot, uint8_t index);
void SetFontItalic(Machine& m, uint8_t slot, uint8_t value);
void SetFontUnderline(Machine& m, uint8_t slot, uint8_t value);
void SetFontStrikeOut(Machine& m, uint8_t slot, uint8_t value);
// Replaces "_" by a space in `name` itself (scripts see their string change),
// then keeps at most 31 bytes of it.
void SetFontFace(Machine& m, uint8_t slot, char* name);
RealizedFont* RealizeFont(Machine& m, uint8_t slot);
RealizedFont* GetFontHandle(Machine& m, uint8_t slot);
int GetFontBoxHeight(Machine& m, uint8_t slot);
uint8_t TakeFontChanged(Machine& m, uint8_t slot);
// What CreateFontA would get from the slot.
FontRequest FontRequestOf(const FontSlot& f);

// The face list.
void EnumerateFaces(Machine& m);
void FreeFaceList(Machine& m);
uint32_t FaceCount(Machine& m);
// Null when index is beyond the list.
char* GetFaceName(Machine& m, uint32_t index);
uint8_t GetFaceFamily(Machine& m, uint32_t index);
uint8_t GetFaceWidth(Machine& m, uint32_t index);
uint8_t GetFaceHeight(Machine& m, uint32_t index);
void SelectListedFace(Machine& m, uint8_t slot, uint32_t index);
