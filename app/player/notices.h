#pragma once
#include <cstdint>
#include <string>

struct Machine;
class Bitmap;
class PanelFonts;

// A short notice drawn over the picture (never into it) at its bottom left:
// a quick save or load, a screenshot written, a snapshot refused. It shows
// for a few seconds of the platform's clock and gives way to the next one.
inline constexpr uint32_t kNoticeMs = 2500;

// What AppState keeps of the notice shown last.
struct NoticeState {
    std::string utf8;
    uint32_t since = 0;  // the platform clock's ms when it was posted
    bool shown = false;
    bool enabled = false;  // SetUpNotices ran (not with --no-notices)
};

// `utf8` in the player's language. (Not an event-log line: a notice is the
// player's, and logs compared across a restore must stay alike.)
void ShowNotice(Machine& m, const std::string& utf8);
// The notice shown now (UTF-8), empty when none: for tests.
std::string CurrentNotice(Machine& m);
// Installs the notice mark (once, with the other marks); without it no
// notice is shown.
void SetUpNotices(Machine& m);

// For a panel that shows the notices posted while it is open (marks are off
// under a panel): whether one is shown now, and the notice drawn over
// `picture` in slot 0's panel font from `fonts` (nothing when none is shown).
bool NoticeShown(Machine& m);
void DrawNotice(Machine& m, Bitmap& picture, PanelFonts& fonts);
