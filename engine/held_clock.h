#pragma once
#include "platform/clock.h"

// The clock the machine reads while a debugger may stop it: time spent
// stopped does not count, so no wait expires while the player reads variables
// and the game goes on where it stopped. The local date keeps the wall time.
class HeldClock final : public Clock {
public:
    explicit HeldClock(Clock& inner) : inner_(inner) {}
    uint32_t NowMs() override { return (held_ ? heldAt_ : inner_.NowMs()) - heldTotal_; }
    LocalTime Local() override { return inner_.Local(); }
    void Hold() {
        if (held_) return;
        heldAt_ = inner_.NowMs();
        held_ = true;
    }
    void Release() {
        if (!held_) return;
        heldTotal_ += inner_.NowMs() - heldAt_;
        held_ = false;
    }

private:
    Clock& inner_;
    bool held_ = false;
    uint32_t heldAt_ = 0;
    uint32_t heldTotal_ = 0;
};
