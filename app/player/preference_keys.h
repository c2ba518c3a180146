/*
 * A table, fixed at compile time, that describes the preference keys for a reader: name, accepted
 * values and meaning, all as plain text. Nothing here checks a value; the limits that count are
 * those passed to GetInt, GetChoice and the other reads of Preferences, so a changed range or
 * default has to be changed in both places.
 */
#pragma once
#include <string_view>

// Every key the preferences file knows, in the order README and the man page
// list them. A player feature adds its rows here.
struct PreferenceKey {
    // Must pass IsPreferenceKey (lower-case letters, digits and '-', at most 64), or
    // Preferences::Set drops it silently.
    std::string_view name;
    // Wording for a reader, not a pattern that is parsed.
    std::string_view values;
    // Names the default where there is one to tell, so it must follow the code that applies it.
    std::string_view meaning;
};

// The views point at string literals, which live as long as the program. A text split over two
// lines is joined as it stands, so the space at the break is needed.
inline constexpr PreferenceKey kPreferenceKeys[] = {
    {"scale-mode", "fit | integer | stretch",
     "how the picture fills the window (default fit: the largest size of the game's shape)"},
    {"filter", "nearest | smooth",
     "how a picture scaled by a fraction is drawn (default nearest; whole multiples are "
     "always nearest)"},
    {"scale", "1..16", "the window's first size, in multiples of the game's size"},
    {"window-size", "WIDTHxHEIGHT", "the window's last size (written at exit)"},
    {"window-position", "X,Y", "the window's last position (written at exit)"},
    {"fullscreen", "yes | no", "start in desktop full screen (written at exit)"},
    {"codepage", "932 | 936", "the game's code page, as --codepage"},
    {"auto", "yes | no", "auto mode from the start, as --auto (Alt+A toggles it)"},
    {"auto-delay", "BASE,CHAR",
     "auto mode's delay in ms: BASE plus CHAR per character (default 1200,60)"},
    {"skip-factor", "1..64",
     "how many times faster the game's time runs while fast-forwarding (default 8)"},
    {"skip-unseen", "yes | no",
     "the skip of read text (Alt+S) passes unseen messages too (default no)"},
    {"skip-after-choices", "yes | no",
     "the skip of read text waits at a menu and goes on after the choice, as "
     "--skip-after-choices (default no: it ends there)"},
    {"text-speed", "0.5 | 1 | 2 | 4 | instant",
     "text revealed that many times as fast as the script sets it, as --text-speed "
     "(default 1: exactly as scripted)"},
    {"volume", "0..100",
     "the master volume in percent over the game's own sound, as --volume (default 100)"},
    {"mute", "yes | no", "no sound out, as --mute (default no)"},
    {"notices", "yes | no",
     "short notices over the picture after a quick save or load, a screenshot (default yes)"},
    {"ui-language", "en | ja | zh",
     "the language of what the engine adds, as --ui-language (default: the locale's)"},
    {"title", "text", "the game's window title (written for the reader; not read)"},
};
