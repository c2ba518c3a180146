#pragma once
// What the rest of the engine calls in the audio subsystem.
#include <cstdint>
#include <string_view>

#include "vm/command_result.h"

struct Machine;

// System open and close, in the order the app runs them.
bool OpenSoundDevice(Machine& m);
void CloseSoundDevice(Machine& m);
bool CreateSoundChannels(Machine& m, uint8_t archiveCount, uint8_t channelCount);
void ReleaseSoundChannels(Machine& m);
void CreateCdAudio(Machine& m, std::string_view discLabel);
void DestroyCdAudio(Machine& m);
bool SetupMixer(Machine& m, uint32_t deviceIndex);
void RestoreMixer(Machine& m);

// MM_MCINOTIFY with MCI_NOTIFY_SUCCESSFUL, from the window procedure.
void OnPlayFinished(Machine& m, uint32_t deviceId);

// Sound channels.
bool OpenSoundArchive(Machine& m, uint8_t slot, std::string_view name);
bool LoadAndStartChannel(Machine& m, uint32_t channel, uint32_t slot, uint16_t entry,
                         uint16_t plays);
bool LoadChannel(Machine& m, uint32_t channel, uint32_t slot, uint16_t entry);
bool StartChannel(Machine& m, uint32_t channel, uint16_t plays);
void StopChannelMuted(Machine& m, uint32_t channel);
bool FadeOutChannel(Machine& m, uint32_t channel, uint16_t step);
uint32_t ChannelStatus(Machine& m, uint32_t channel);
bool SetChannelVolume(Machine& m, uint32_t channel, int32_t volume);
bool SetChannelPan(Machine& m, uint32_t channel, int32_t pan);
void UpdateSoundChannels(Machine& m);
// How long an idle loop may go before the channels need their next update:
// until the next fade tick while one fades, a few milliseconds while one plays
// (its end is noticed by polling), otherwise `cap`.
uint32_t SoundChannelsIdleMs(Machine& m, uint32_t cap);
