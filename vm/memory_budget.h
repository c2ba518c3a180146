#pragma once
#include <array>
#include <cstdint>
#include <string>

// What the game may hold at once in bitmaps, blocks and sound clips. A 32-bit
// process of the engine's days could use about 1 GiB of them, so that is what
// a game may take; a script or a snapshot asking for more gets the failure
// its command defines for an allocation that fails (the stderr line names the
// budget), never the machine's memory.
enum class MemoryUse : uint8_t { Blocks, Bitmaps, Clips };

class MemoryBudget {
public:
    static constexpr uint64_t kDefaultLimit = uint64_t(1024) << 20;

    uint64_t Limit() const { return limit_; }
    void SetLimit(uint64_t bytes) { limit_ = bytes; }

    // What `use` holds now, measured by its owner after a change.
    void Record(MemoryUse use, uint64_t bytes) { held_[size_t(use)] = bytes; }
    uint64_t Held() const {
        uint64_t total = 0;
        for (uint64_t b : held_) total += b;
        return total;
    }
    // What may still be had, once `freed` bytes held now are let go.
    uint64_t Available(uint64_t freed = 0) const {
        uint64_t held = Held();
        held = held > freed ? held - freed : 0;
        return held < limit_ ? limit_ - held : 0;
    }
    // True when `bytes` more fit; otherwise the refusal is kept for the
    // current command's error line.
    bool Allows(uint64_t bytes, uint64_t freed = 0) {
        if (bytes <= Available(freed)) return true;
        Refuse(bytes);
        return false;
    }
    void Refuse(uint64_t bytes) {
        refused_ = true;
        refusedBytes_ = bytes;
    }
    // The system had not the memory a command asked for within the budget.
    void RefuseSystem() {
        refused_ = true;
        refusedBytes_ = 0;
    }
    // Cleared before each command, so only the command that was refused names the budget.
    void ClearRefusal() { refused_ = false; }
    bool Refused() const { return refused_; }
    // "2147483648 bytes would pass the game's memory budget of 1024 MB (--memory-limit MB)"
    std::string RefusalLine() const;

private:
    uint64_t limit_ = kDefaultLimit;
    std::array<uint64_t, 3> held_{};
    bool refused_ = false;
    uint64_t refusedBytes_ = 0;
};
