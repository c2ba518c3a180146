#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/picture_scaling.h"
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
    PixelRect dest;  // the picture's area in drawable pixels at the last layout
    bool lost = false;

    // How the picture fills the window (see platform/desktop/picture_scaling.h).
    ScaleMode scaleMode = ScaleMode::Fit;
    ScaleFilter filter = ScaleFilter::Nearest;
    // The first window: `startScale` times the game's size (0: the largest
    // whole multiple fitting 80 % of the desktop), or `startW` x `startH`
    // points when those are set (the player's last size).
    int startScale = 0;
    // --fullscreen / --window (or the preference): the mode of the display's
    // first opening, whatever the game asks for.
    std::optional<bool> startFullScreen;
    int startW = 0, startH = 0, startX = 0, startY = 0;
    bool startPositioned = false;  // until the first presentation
    // A game's display mode request as the desktop shows it in full screen
    // (0 = the real desktop's size): the picture sits in that mode's area.
    int virtualW = 0, virtualH = 0;
    // Window points <-> the game's client area, as last laid out.
    PictureTransform transform;

    // The input method's composition string, drawn over the picture while a
    // text input box is open (owned by the text input; null without one).
    SdlPreedit* preedit = nullptr;

    // Called before SDL is asked for events, by the message loop and by a box's
    // own loop (the gamepads' test hook plays its steps there).
    std::function<void()> beforePoll;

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
    // At the first presentation of a window placed where the player left it:
    // its client area moved there if the window manager put it elsewhere.
    void PlaceAsSaved();
    bool CreateRenderer();
    void DestroyRenderer();
    // The game's client origin on the screen: a window scaled larger than the
    // game's size holds that area at its middle. MoveClientTo places it.
    void ClientOrigin(int& x, int& y) const;
    void MoveClientTo(int x, int y);
    // The engine's outer rectangle of the window (the nominal Win32 frame around
    // the client area); false without a window.
    bool OuterRect(WindowRect& out) const;
    // Window points to the picture's client coordinates, and back (windowed
    // and in full screen).
    void WindowToPicture(int wx, int wy, int& px, int& py) const;
    void PictureToWindow(int px, int py, int& wx, int& wy) const;
    // Places the picture in the window's current drawable (after a resize, a
    // mode change and before every presentation); false without a renderer.
    bool Layout();
    // The filter the picture is drawn with at the current layout.
    ScaleFilter DrawnFilter() const;
    // The window's size in points and whether it is in desktop full screen.
    void WindowSize(int& w, int& h) const;
    void WindowPosition(int& x, int& y) const;
    std::string TitleUtf8() const;
    // The caption shown while the game's title is still the engine's default
    // (kDefaultWindowTitle, which no player calls their game): the game's title
    // from an earlier run, or its name. Empty: the default is shown as it is.
    std::string fallbackTitleUtf8;
    // What the window manager shows for the game's title `utf8`.
    std::string ShownTitle(std::string utf8) const;
};
