#pragma once
#include "platform/cd_player.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/event_log.h"
#include "platform/fonts.h"
#include "platform/host.h"
#include "platform/message_boxes.h"
#include "platform/mixer.h"
#include "platform/null_devices.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "platform/sound_device.h"
#include "platform/text_input.h"
#include "platform/window.h"

// The backend's services as the engine sees them. The backend owns them. The
// services every run has start as the null devices (null_devices.h) and are
// never null; a null screen, sound device or CD player means
// the backend has no such device, which the engine handles as its own case.
struct Platform {
    Clock* clock = &NullDevices::clock;
    Host* host = &NullDevices::host;
    MessageBoxes* boxes = &NullDevices::boxes;
    EventLog* log = &NullDevices::log;
    EventLoop* loop = &NullDevices::loop;
    Screen* screen = nullptr;
    Fonts* fonts = &NullDevices::fonts;
    SoundDevice* sound = nullptr;
    CdPlayer* cd = nullptr;
    Mixer* mixer = &NullDevices::mixer;
    SettingsStore* settings = &NullDevices::settings;
    TextInput* textInput = &NullDevices::textInput;
    int codepage = 936;  // the game's texts: fonts' character set, lead bytes, titles, boxes
    Diagnostics* diagnostics = &Diagnostics::Silent();  // never null
};
