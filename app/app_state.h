#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "vm/machine.h"

// The application shell's process-wide state, held by Machine::app.
struct AppState {
    // Null until SystemOpen; every other part reaches the window through it.
    std::unique_ptr<MainWindow> mainWindow;
    // MousePosition: the pointer in client coordinates, signed 16-bit.
    int16_t mouseX = 0, mouseY = 0;
    // The message loop ends at its next pass (PostQuitMessage(0)).
    bool quitPosted = false;
    // The open text input box sees every window message first; true = handled
    // (false whenever no box is open).
    std::function<bool(Machine&, const WindowMessage&, int32_t& result)> inputBoxHook;
    // MM_MCINOTIFY with MCI_NOTIFY_SUCCESSFUL: the CD audio object's OnPlayFinished.
    std::function<void(Machine&, uint32_t deviceId)> cdNotify;
    // RepaintSlot(0): shows the composed picture again without recomposing it.
    std::function<void(Machine&)> repaint;
    // Whether the display is full screen now (the hit test converts by it).
    std::function<bool(Machine&)> displayIsFullScreen;

    // Group 5's message-box buffers: caption and text, at most 1023 bytes each.
    std::array<char, 1024> messageCaption{};
    std::array<char, 1024> messageText{};
};

inline AppState& App(Machine& m) { return *m.app; }
