#pragma once
#include <memory>

#include "app/player/overlay.h"

// The marks of the reading assists, drawn over the picture's top right corner
// (never into it), each in its own place so that two on at once stay apart:
// auto mode a "play" sign (one triangle) in the corner, fast-forward two
// triangles left of it, the skip of read text two triangles and a bar left of
// that.
std::unique_ptr<OverlayMark> MakeAutoModeMark();
std::unique_ptr<OverlayMark> MakeFastForwardMark();
std::unique_ptr<OverlayMark> MakeReadSkipMark();
