#pragma once
#include <cstdint>
#include <string>

#include "app/player/engine_keys.h"
#include "app/player/seen_messages.h"
#include "platform/window.h"

struct Machine;

// What the player sets for the reading assists (preferences, command line).
struct AssistSettings {
    uint32_t fastForwardFactor = 8;    // the game clock's speed while fast-forwarding
    uint32_t autoBaseMs = 1200;        // auto mode: a click wait ends after base +
    uint32_t autoPerCharacterMs = 60;  // per character x the characters shown
    bool skipUnseen = false;           // the skip of read text passes unseen messages too
    bool skipAfterChoices = false;     // ... waits at a menu and goes on after the choice
    uint32_t textSpeedPercent = 100;   // a gradual reveal's speed: 100 as scripted, 0 instant
    bool startFastForward = false;     // --skip: as if Ctrl were held from the start
    bool startAuto = false;            // --auto / the preference: auto mode from the start
    std::string seenFile;              // where the seen messages are kept; empty: nowhere
};

// The engine's own reading assists, between the player and the game:
// fast-forward while Ctrl is held, the skip of read text, auto mode. They
// reach the game only through the player's pace (Machine::pace) and never
// through its input: a key the assists take is not passed on.
struct ReadingAssists {
    AssistSettings settings;
    bool ctrlHeld = false;        // Ctrl (or --skip)
    bool shoulderHeld = false;    // the gamepad's right shoulder
    bool readSkip = false;        // the skip of read text is on
    bool readSkipAtMenu = false;  // ... and waits while a menu waits (skipAfterChoices)
    bool autoMode = false;
    bool clockKnown = false;
    uint32_t lastPlatformMs = 0;  // the platform clock at the last frame's start
    SeenMessages seen;
};

// Before the first frame: the settings, the seen messages read back, and the
// watch on every message shown.
void SetUpReadingAssists(Machine& m, const AssistSettings& settings);
// The window procedure's first look at a message: true when the assists took
// it (it then never reaches the game).
bool ReadingAssistsTake(Machine& m, const WindowMessage& msg);
// At the start of every frame: the player's skip and the game clock's lead
// (`paused`: an overlay panel is open and the game clock stands still).
void PaceFrame(Machine& m, bool paused = false);
// At exit: the seen messages written back (atomically). False when that failed.
bool SaveReadingAssists(Machine& m, std::string& error);
