#include "audio/cd_audio.h"

#include "platform/cd_player.h"
#include "vm/engine_texts.h"
#include "vm/machine.h"

CdAudio::CdAudio(Machine& m, std::string_view discLabel)
    : label(discLabel), m_(m), player_(m.platform.cd) {
    OpenCd();
}

CdAudio::~CdAudio() {
    CloseCd();
}

void CdAudio::OpenCd() {
    // A backend without a CD player is a machine without a drive that nobody
    // asked to use: the music stays off without a box.
    if (player_ == nullptr) return;
    isOpen = SendCdCommand(Command::Open);
    if (!isOpen) return;
    deviceId = player_->DeviceId();
    SendCdCommand(Command::Set);
    if (isOpen) trackCount = player_->TrackCount();
}

void CdAudio::CloseCd() {
    if (isOpen && track != 255) SendCdCommand(Command::Stop);
    // A failed stop has already closed the device.
    if (isOpen) SendCdCommand(Command::Close);
    isOpen = false;
    track = 255;
    trackCount = 0;
}

std::string CdAudio::CdFailureLine(Command kind) const {
    std::string what = kind == Command::Open
                           ? "cannot open the disc" +
                                 (label.empty() ? std::string() : " labelled \"" + label + "\"")
                       : kind == Command::Play ? "cannot play track " + std::to_string(track)
                       : kind == Command::Stop ? std::string("cannot stop")
                                               : std::string("cannot close");
    std::string why = player_->TrackCount() <= 0
                          ? "no CD tracks were found (give their folder with --cd-dir, or put "
                            "them in the game folder's cd/)"
                          : "the device refused";
    return "CD audio (the music CD's tracks as audio files) " + what + ": " + why +
           "; CD music stays off for the rest of the run";
}

bool CdAudio::SendCdCommand(Command kind) {
    if (player_ == nullptr) return false;
    if (kind != Command::Open && !isOpen) return false;
    if (kind == Command::Play && track == 255) return false;
    bool ok = true;
    switch (kind) {
        case Command::Open:
            ok = player_->Open(label);
            break;
        case Command::Set:
            break;  // track numbers are the only time format there is
        case Command::Play:
            ok = player_->Play(track);
            if (ok)
                m_.platform.log->Record("cd_play",
                                        {{"track", int(track)}, {"repeats", int(repeats)}});
            break;
        case Command::Stop:
            ok = player_->Stop();
            break;
        case Command::Close:
            ok = player_->Close();
            break;
        case Command::Status:
            break;
    }
    if (ok) return true;
    m_.Say(CdFailureLine(kind));
    m_.ShowBox(texts::kCdErrorCaption, texts::kCdUnavailableText, win32::MB_OK,
               texts::kEngineCodepage);
    // CD audio is off for the rest of the run. The device is closed once, here,
    // without going back through the command path: a close that fails again
    // must not show another box or try again.
    bool wasOpen = isOpen;
    isOpen = false;
    track = 255;
    trackCount = 0;
    if (wasOpen && kind != Command::Close) player_->Close();
    return false;
}

void CdAudio::PlayTrack(uint8_t t, uint16_t repeat) {
    if (!isOpen) return;
    repeats = repeat;
    if (t == 0 || int(t) > trackCount) return;
    SendCdCommand(Command::Stop);
    if (!isOpen) return;
    track = t;
    SendCdCommand(Command::Play);
}

void CdAudio::StopTrack() {
    if (!isOpen) return;
    if (SendCdCommand(Command::Stop)) m_.platform.log->Record("cd_stop", {});
    track = 255;
}

bool CdAudio::IsTrackPlaying() {
    return isOpen && player_->IsPlaying();
}

void CdAudio::OnPlayFinished(uint32_t id) {
    if (!isOpen || id != deviceId) return;
    if (repeats != 0) {
        --repeats;
        if (repeats == 0) return;
    }
    PlayTrack(track, repeats);
}
