#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/window.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Cursor;
class SdlPreedit;

// Where the display's picture lands in the window, in window pixels.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The one desktop window with its renderer and texture, shared by the event
// loop (input, geometry), the Window handles the engine holds and the Screen.
// The SDL window lives as long as this object: a recreated main window reuses
// it with a new size, so the display stays bound to the window it opened on.
struct SdlVideo {
    SdlVideo();
    ~SdlVideo();
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    bool ready = false;  // the video subsystem is up
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int textureW = 0, textureH = 0;
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* wait = nullptr;
    bool waitShown = false;

    // The engine's window: the live handle's id (0 = none) and its procedure.
    uint64_t liveId = 0, lastId = 0;
    WindowProc proc;
    int clientW = 0, clientH = 0;

    // The display as the screen opened it.
    bool displayOpen = false;
    bool fullScreen = false;
    int pictureW = 0, pictureH = 0;
    PixelRect dest;  // the picture's area at the last presentation
    bool lost = false;

    // The input method's composition string, drawn over the picture while a
    // text input box is open (owned by the text input; null without one).
    SdlPreedit* preedit = nullptr;

    // Called once the window exists (message boxes are owned by it).
    std::function<void(SDL_Window*)> onWindow;

    // A replayed run: the engine's window handle reports here (the pointer warp
    // instead of the real pointer), so the scripted player and the event log see
    // what the headless loop would: titles, moves and cursor shapes are logged.
    std::function<void()> onDestroyed;     // the engine's window went away
    std::function<void(int, int)> onWarp;  // the engine moved the pointer (screen)
    EventLog* replayLog = nullptr;

    // Shows the window at this client size, creating it the first time.
    bool ShowWindow(int width, int height, const std::string& titleUtf8);
    void HideWindow();
    bool CreateRenderer();
    void DestroyRenderer();
    // The window's client origin on the screen.
    void ClientOrigin(int& x, int& y) const;
    // The engine's outer rectangle of the window (the nominal Win32 frame around
    // the client area); false without a window.
    bool OuterRect(WindowRect& out) const;
    // Window pixels to the picture's client coordinates in full screen, and back.
    void WindowToPicture(int wx, int wy, int& px, int& py) const;
    void PictureToWindow(int px, int py, int& wx, int& wy) const;
};
