#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/event_log.h"
#include "platform/screen.h"
#include "platform/shared/present_rows.h"

// The headless display: an in-memory picture of exactly what the window
// would show, the view rectangle stretched (nearest neighbour) to the client
// size, or in full screen to the virtual desktop, letterboxed. Display modes
// are virtual: requests are recorded and logged, nothing real changes.
class HeadlessScreen final : public Screen {
public:
    explicit HeadlessScreen(EventLog* log = nullptr) : log_(log) {}

    bool Open(bool fullScreen, int width, int height) override;
    void Close() override;
    bool Present(const PictureView& picture, const ViewRect& view) override;
    bool PresentChanged(const PictureView& picture, const ViewRect& view,
                        const PictureRect& changed) override;
    bool IsFullScreen() override { return open_ && fullScreen_; }
    bool SetFullScreen(bool on) override;
    bool Restore() override;

    // The desktop is 1920 x 1080 x 32 unless a virtual mode was requested.
    int DesktopWidth() override { return desktopWidth_; }
    int DesktopHeight() override { return desktopHeight_; }
    int DesktopDepth() override { return desktopDepth_; }
    bool SetVirtualDepth(int bits) override;
    bool SetVirtualResolution(int width, int height) override;

    // What the player would see: RGB, 8 bits per channel, rows top-down.
    int DisplayWidth() const { return displayWidth_; }
    int DisplayHeight() const { return displayHeight_; }
    const std::vector<uint8_t>& DisplayPixels() const { return display_; }
    uint64_t PresentCount() const { return presents_; }
    // A PNG of the display as it is now; false when nothing is open or the file fails.
    bool WriteScreenshot(const std::string& path) const;

    // --screenshot-at: a shot once `atMs` virtual milliseconds have passed.
    void ScheduleScreenshot(uint64_t atMs, std::string path);
    // After each frame: writes the shots that are due; gives the files that
    // could not be written (all of them while nothing is open).
    std::vector<std::string> TakeDueScreenshots(uint64_t elapsedMs);
    // Something has been opened to take a picture of.
    bool HasPicture() const { return displayWidth_ > 0 && displayHeight_ > 0; }

    // Test and input-file hooks: the display contents are lost (as when another
    // program takes the screen); a permanent loss cannot be restored.
    void LoseDevice(bool permanently);
    // A machine whose full-screen modes are all refused.
    void RefuseFullScreen(bool refuse) { refuseFullScreen_ = refuse; }

    static constexpr int kRealDesktopWidth = 1920;
    static constexpr int kRealDesktopHeight = 1080;
    static constexpr int kRealDesktopDepth = 32;

private:
    // The part of the display the picture is stretched to.
    struct Target {
        int w, h, x, y;
    };
    Target TargetArea() const;
    // Converts area `a` of the target (target pixels) from the picture.
    void Convert(const PictureView& picture, const ViewRect& view, const Target& t,
                 const DisplayArea& a);
    void LogMode();

    EventLog* log_;
    bool open_ = false;
    bool fullScreen_ = false;
    bool refuseFullScreen_ = false;
    bool lost_ = false;
    bool lostForGood_ = false;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    int displayWidth_ = 0, displayHeight_ = 0;
    std::vector<uint8_t> display_;
    // What the last full presentation showed: while the view and the picture's
    // size stay the same, a change converts only its own area.
    bool kept_ = false;
    ViewRect keptView_;
    int keptPictureWidth_ = 0, keptPictureHeight_ = 0;
    std::vector<int> columns_;  // the source column of each target column when stretched
    uint64_t presents_ = 0;
    int desktopWidth_ = kRealDesktopWidth;
    int desktopHeight_ = kRealDesktopHeight;
    int desktopDepth_ = kRealDesktopDepth;
    struct Shot {
        uint64_t atMs;
        std::string path;
        bool taken;
    };
    std::vector<Shot> shots_;
};
