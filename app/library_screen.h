#pragma once
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/folder_browser.h"
#include "app/library_games.h"
#include "app/player/overlay_drawing.h"
#include "app/player/ui_texts.h"
#include "gfx/bitmap.h"
#include "platform/fonts.h"
#include "platform/host.h"
#include "platform/window.h"

// The game library as the player sees and drives it, whatever window shows
// it: the games played before (or added), newest first, each with its
// picture, title and when it was last played, and a last row that opens the
// folder browser; the browser lists a folder's sub-folders and adds the
// folder shown once it holds a game. It takes the window's messages (keys,
// clicks, the wheel, a gamepad's buttons) and draws its picture with the
// engine's own panel drawing, so it looks the same on every backend.

// The fonts of the library's texts: the interface language's first, another
// language's where a text (a game's title) has characters it lacks.
class LibraryFonts {
public:
    LibraryFonts(Fonts* fonts, UiLanguage language) : fonts_(fonts), language_(language) {}
    // The font of `height` pixels for `utf8`; null when none can be realised.
    PanelFont* For(std::string_view utf8, int height);

private:
    PanelFont* Realize(int codepage, int height);
    Fonts* fonts_;
    UiLanguage language_;
    struct Made {
        int codepage, height;
        std::unique_ptr<PanelFont> font;  // null: it could not be realised
    };
    std::vector<Made> made_;
};

class LibraryScreen {
public:
    static constexpr int kWidth = 640, kHeight = 480;

    struct Sources {
        std::string dataRoot;  // <XDG data folder>/vomarin/
        std::string screenshotFolder;
        std::function<std::string(const std::string&)> screenshotPrefixOf;
        std::string browseFrom;  // where the folder browser opens first
        Host* host = nullptr;    // reads the games' files
    };
    struct Action {
        enum Kind { None, Redraw, Play, Quit } kind = None;
        std::string iniPath;  // Play: the game's .ini
        std::string title;    // Play: as the list shows it
    };

    LibraryScreen(Sources sources, UiLanguage language);

    Action Take(const WindowMessage& msg);
    void Draw(Bitmap& picture, LibraryFonts& fonts);
    // Reads the games again (after one was played or added).
    void Reload();
    // A line above the keys: `problem` shows it in the colour of a refusal.
    void SetMessage(std::string utf8, bool problem);

    const std::vector<LibraryGame>& Games() const { return games_; }
    // The selected row of the list: a game's index, or Games().size() for
    // the row that adds a folder.
    int Selected() const { return selected_; }
    const FolderBrowser* Browser() const { return browser_ ? &*browser_ : nullptr; }
    const std::string& Message() const { return message_; }

private:
    // The list's rows and the browser's: the first row shown and how many fit.
    static constexpr int kTop = 56, kGameRowHeight = 84, kBrowserRowHeight = 24;
    // Below the rows: three lines of a message, then the key line.
    static constexpr int kBottom = kHeight - 84;
    int RowCount() const;
    int RowHeight() const { return browser_ ? kBrowserRowHeight : kGameRowHeight; }
    int RowsShown() const { return (kBottom - kTop) / RowHeight(); }
    int RowAt(int x, int y) const;
    bool SelectRow(int row);
    Action Activate();
    Action Back();
    Action Forget();
    Action ChooseFolder();
    void Scroll();
    void DrawGames(Bitmap& picture, LibraryFonts& fonts);
    void DrawBrowser(Bitmap& picture, LibraryFonts& fonts);

    Sources sources_;
    UiLanguage language_;
    std::vector<LibraryGame> games_;
    int selected_ = 0;
    int browserRow_ = 0;  // 0: the row that adds the folder shown; n: entry n - 1
    int first_ = 0;       // the first row shown
    std::optional<FolderBrowser> browser_;
    std::string lastBrowsed_;  // where the browser was last left
    std::string message_;
    bool problem_ = false;
};
