#pragma once
#include <cstdint>

// AskMessageBox's tables: the flags for the script's small numbers, and the
// result index of a pressed button. Indexes outside a table use its entry 0.
uint32_t AskBoxFlags(int32_t icon, int32_t buttons, int32_t defaultButton);
int32_t AskBoxResult(int id);
