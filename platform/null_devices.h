#pragma once
// The devices of a backend that has none of a kind: each does what the engine
// does without that device (no time passes, nothing is shown or logged, no
// file resolves, no window or font can be made, no mixer line exists, no
// setting is kept). The
// Platform aggregate starts with these, so engine code never tests a pointer.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/event_log.h"
#include "platform/fonts.h"
#include "platform/host.h"
#include "platform/message_boxes.h"
#include "platform/mixer.h"
#include "platform/settings_store.h"
#include "platform/text_input.h"
#include "platform/win32_ids.h"
#include "platform/window.h"

// A clock that stands still at 0 (and 1970-01-01 00:00, a Thursday).
class NullClock final : public Clock {
public:
    uint32_t NowMs() override { return 0; }
    LocalTime Local() override { return LocalTime{}; }
};

// No game folder: no name resolves, nothing is read or written.
class NullHost final : public Host {
public:
    std::string ExecutablePath() override { return {}; }
    std::optional<std::string> ResolveName(std::string_view, std::string_view) override {
        return std::nullopt;
    }
    std::unique_ptr<ReadableFile> ReadFile(const std::string&, std::string_view) override {
        return nullptr;
    }
    bool WriteFileAtomic(const std::string&, std::string_view, std::span<const uint8_t>) override {
        return false;
    }
};

// Boxes nobody sees: each is answered with its default button.
class NullMessageBoxes final : public MessageBoxes {
public:
    int Show(std::string_view, std::string_view, uint32_t flags, int, bool) override {
        return DefaultButtonOf(flags);
    }
};

// No window can be made and no message ever arrives.
class NullEventLoop final : public EventLoop {
public:
    std::unique_ptr<Window> CreateWindow(int, int, std::string_view, int, WindowProc) override {
        return nullptr;
    }
    bool DeliverOne() override { return false; }
    bool QuitRequested() override { return false; }
    void AfterFrame(bool) override {}
};

// No font can be realised and no face is installed.
class NullFonts final : public Fonts {
public:
    std::unique_ptr<RealizedFont> Realize(const FontRequest&) override { return nullptr; }
    std::vector<FaceInfo> EnumerateJapaneseFaces() override { return {}; }
};

// A mixer without lines: it cannot be opened and holds no control.
class NullMixer final : public Mixer {
public:
    bool Open(int) override { return false; }
    bool HasLine(MixerLine) override { return false; }
    bool GetVolume(MixerLine, uint32_t&) override { return false; }
    bool SetVolume(MixerLine, uint32_t) override { return false; }
    bool GetMute(MixerLine, bool&) override { return false; }
    bool SetMute(MixerLine, bool) override { return false; }
};

// A settings store that holds nothing and keeps nothing.
class NullSettingsStore final : public SettingsStore {
public:
    long QueryValue(std::string_view, std::string_view, uint32_t&, uint8_t*, uint32_t,
                    uint32_t&) override {
        return win32::ERROR_FILE_NOT_FOUND;
    }
    long SetValue(std::string_view, std::string_view, uint32_t, const uint8_t*, uint32_t) override {
        return win32::ERROR_ACCESS_DENIED;
    }
    bool KeyExists(std::string_view) override { return false; }
    long CreateKey(std::string_view) override { return win32::ERROR_ACCESS_DENIED; }
    long DeleteKey(std::string_view) override { return win32::ERROR_FILE_NOT_FOUND; }
    long EnumerateSubkeys(std::string_view, std::vector<std::string>&) override {
        return win32::ERROR_FILE_NOT_FOUND;
    }
};

// Text entry that nothing delivers.
class NullTextInput final : public TextInput {
public:
    void Start() override {}
    void Stop() override {}
    void SetCompositionRect(int, int, int, int) override {}
};

// One shared, stateless instance of each.
struct NullDevices {
    static inline NullClock clock;
    static inline NullHost host;
    static inline NullMessageBoxes boxes;
    static inline NullEventLog log;
    static inline NullEventLoop loop;
    static inline NullFonts fonts;
    static inline NullMixer mixer;
    static inline NullSettingsStore settings;
    static inline NullTextInput textInput;
};
