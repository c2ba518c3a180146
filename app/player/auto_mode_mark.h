#pragma once
#include <memory>

#include "app/player/overlay.h"

// The mark auto mode shows while it is on: a small "play" sign in the
// picture's top right corner, drawn over the picture (never into it).
std::unique_ptr<OverlayMark> MakeAutoModeMark();
