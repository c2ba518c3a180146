#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/window.h"

struct Machine;

// The engine's one top-level window and its window procedure, the only source
// of player input: key and button presses gather in the machine's InputEvents
// until the frame takes them, the pointer's client position in its
// MousePosition (both in Machine::window).
class MainWindow {
public:
    explicit MainWindow(Machine& m);
    ~MainWindow();

    // Destroys any existing window, then creates and shows one with this client size.
    bool Create(uint16_t width, uint16_t height);
    void Destroy();
    void MoveTo(int x, int y);
    void SetTitle(std::string_view text);
    bool Exists() const { return window_ != nullptr; }
    Window* Handle() { return window_.get(); }
    std::string_view Title() const;
    uint16_t ClientWidth() const { return clientWidth_; }
    uint16_t ClientHeight() const { return clientHeight_; }

    // MainWindowProc.
    int32_t Proc(const WindowMessage& msg);

    // A CD track's end as MCI posted it: MM_MCINOTIFY with MCI_NOTIFY_SUCCESSFUL.
    static void PostCdCompletion(Machine& m, uint32_t deviceId);

private:
    void RecordPointer(int32_t lParam);

    Machine& m_;
    std::array<char, 1024> title_{};
    uint16_t clientWidth_ = 0, clientHeight_ = 0;
    std::unique_ptr<Window> window_;
    // Set while Create replaces the window: that destruction must not end the program.
    bool replacing_ = false;
};
