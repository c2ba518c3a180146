/*
 * Builds the sentence that explains the last refusal kept by the memory budget.
 */
#include "vm/memory_budget.h"

std::string MemoryBudget::RefusalLine() const {
    // Zero marks RefuseSystem; Allows never refuses 0 bytes, so the two cannot mix.
    if (refusedBytes_ == 0)
        return "the system has not the memory the command asked for, within the game's memory "
               "budget of " +
               std::to_string(limit_ >> 20) + " MB";
    return std::to_string(refusedBytes_) + " bytes more would pass the game's memory budget of " +
           std::to_string(limit_ >> 20) + " MB, of which " + std::to_string(Held()) +
           " bytes are held (--memory-limit MB raises it)";
}
