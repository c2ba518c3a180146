#pragma once
#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/fonts.h"
#include "platform/host.h"
#include "platform/message_boxes.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/sound_device.h"
#include "platform/cd_player.h"
#include "platform/mixer.h"
#include "platform/text_input.h"
#include "platform/window.h"

// The backend's services as the engine sees them. The backend owns them; a
// null pointer means the backend has no such device.
struct Platform {
    Clock* clock = nullptr;
    Host* host = nullptr;
    MessageBoxes* boxes = nullptr;
    EventLog* log = nullptr;
    EventLoop* loop = nullptr;
    Screen* screen = nullptr;
    Fonts* fonts = nullptr;
    SoundDevice* sound = nullptr;
    CdPlayer* cd = nullptr;
    Mixer* mixer = nullptr;
    SettingsStore* settings = nullptr;
    TextInput* textInput = nullptr;
    int codepage = 936;  // the game's texts in titles and message boxes
};
