#include "app/library_window.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <thread>

#include "app/desktop_display.h"
#include "app/game_check.h"
#include "app/game_check_texts.h"
#include "app/library_screen.h"
#include "app/player/preferences.h"
#include "app/player/ui_texts.h"
#include "platform/desktop/screenshot_name.h"
#include "platform/platform.h"
#include "platform/sdl/sdl_boxes.h"
#include "platform/sdl/sdl_event_loop.h"
#include "platform/sdl/sdl_screen.h"
#include "platform/shared/codepage.h"
#include "platform/shared/fonts_freetype.h"
#include "platform/shared/game_data_folder.h"
#include "platform/shared/player_files.h"
#include "platform/shared/settings_file.h"
#include "platform/shared/stop_signals.h"
#include "platform/shared/system_clock.h"

extern char** environ;

namespace {

// --ui-language, else the preferences' defaults section (no game yet, so no
// game's own), else the locale.
UiLanguage LibraryLanguage(const Options& options, ConsoleDiagnostics& diagnostics) {
    if (options.uiLanguage)
        if (std::optional<UiLanguage> l = ParseUiLanguage(*options.uiLanguage)) return *l;
    std::string why;
    if (TrustPlayerFolder(ConfigFolder(options.configDir), why)) {
        std::string warning;
        Preferences prefs = Preferences::Load(PreferencesPath(options.configDir), "", warning);
        if (!warning.empty()) diagnostics.SayUtf8(warning);
        if (std::optional<std::string> name = prefs.GetChoice("ui-language", {"en", "ja", "zh"}))
            if (std::optional<UiLanguage> l = ParseUiLanguage(*name)) return *l;
    }
    return UiLanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                                std::getenv("LANG"));
}

// The start of Print Screen's file names for a game of this .ini base name.
std::string ScreenshotPrefix(const std::string& base) {
    const std::string path =
        ScreenshotPath("", base, LocalTime{}, [](const std::string&) { return false; });
    constexpr size_t kStamp = std::char_traits<char>::length("00000000-000000.png");
    return path.size() > kStamp ? path.substr(0, path.size() - kStamp) : std::string();
}

// The library's window until the player chooses a game or closes it.
class LibraryWindow {
public:
    LibraryWindow(LibraryScreen& screen, UiLanguage language, const Options& options)
        : screen_(screen),
          language_(language),
          fonts_({options.fontDir, {}}),
          libraryFonts_(&fonts_, language) {}

    // False when no window can be opened.
    bool Open(std::string& error) {
        loop_ = OpenDisplayLoop();
        if (!loop_) {
            error =
                "cannot open the display for the game library (is DISPLAY or WAYLAND_DISPLAY "
                "set?); start a game with 'vomarin /path/to/the/game'";
            return false;
        }
        picture_.CreateBlank(LibraryScreen::kWidth, LibraryScreen::kHeight, false);
        display_ = std::make_unique<SdlScreen>(loop_->Video());
        platform_.fonts = &fonts_;
        platform_.screen = display_.get();
        platform_.loop = loop_.get();
        boxes_ = SdlBoxes(loop_->Video(), &platform_);
        loop_->Video()->onWindow = [this](SDL_Window* w) { boxes_.SetOwner(w); };
        platform_.boxes = &boxes_;
        const int cp = UiBoxCodepage(language_);
        const std::string title = FromUtf8(UiFormat(language_, UiText::LibraryTitle) + " - " +
                                               UiFormat(language_, UiText::BoxCaption),
                                           cp);
        window_ = loop_->CreateWindow(LibraryScreen::kWidth, LibraryScreen::kHeight, title, cp,
                                      [this](const WindowMessage& m) { return Proc(m); });
        if (!window_ || !display_->Open(false, LibraryScreen::kWidth, LibraryScreen::kHeight)) {
            error = "cannot open the game library's window";
            return false;
        }
        Present();
        opened_ = std::chrono::steady_clock::now();
        return true;
    }

    // A box over the library (OK only), in the interface language.
    void Box(const std::string& utf8) {
        const int cp = UiBoxCodepage(language_);
        Present();
        boxes_.Show(FromUtf8(UiFormat(language_, UiText::BoxCaption), cp), FromUtf8(utf8, cp),
                    win32::MB_OK | win32::MB_ICONEXCLAMATION, cp, true);
        Present();
    }

    // Runs until a game is chosen (Play) or the library closes (Quit).
    LibraryScreen::Action Run() {
        while (!chosen_) {
            while (!chosen_ && loop_->DeliverOne()) {
            }
            if (loop_->QuitRequested() || StopSignalled()) {
                LibraryScreen::Action quit;
                quit.kind = LibraryScreen::Action::Quit;
                return quit;
            }
            if (redraw_) Present();
            if (loop_->TakeScreenshotRequest()) WriteScreenshot();
            loop_->AfterFrame(true);
        }
        return *chosen_;
    }

private:
    int32_t Proc(const WindowMessage& msg) {
        // A key still held from before the window opened (the Return that
        // answered the last box of the game that just ended) reaches the
        // new window as a press: it is dropped, and so are its repeats,
        // until it is let go.
        if (msg.message == win32::WM_KEYDOWN || msg.message == win32::WM_SYSKEYDOWN) {
            if (held_.count(msg.wParam) != 0) return 0;
            if (std::chrono::steady_clock::now() - opened_ < std::chrono::milliseconds(250)) {
                held_.insert(msg.wParam);
                return 0;
            }
        }
        if (msg.message == win32::WM_KEYUP || msg.message == win32::WM_SYSKEYUP)
            held_.erase(msg.wParam);
        switch (msg.message) {
            case win32::WM_PAINT:
                redraw_ = true;
                return 0;
            case win32::WM_CLOSE:
                chosen_ = LibraryScreen::Action();
                chosen_->kind = LibraryScreen::Action::Quit;
                return 0;
            default:
                break;
        }
        LibraryScreen::Action a = screen_.Take(msg);
        if (a.kind == LibraryScreen::Action::Redraw) redraw_ = true;
        if (a.kind == LibraryScreen::Action::Play || a.kind == LibraryScreen::Action::Quit)
            chosen_ = a;
        return 0;
    }

    void Present() {
        redraw_ = false;
        screen_.Draw(picture_, libraryFonts_);
        display_->Present(
            {picture_.pixels.data(), picture_.width, picture_.height, picture_.stride},
            {0, 0, picture_.width, picture_.height});
    }

    // Print Screen: the library's picture, as a game's is written.
    void WriteScreenshot() {
        std::vector<uint8_t> rgb(size_t(picture_.width) * picture_.height * 3);
        for (int y = 0; y < picture_.height; ++y)
            for (int x = 0; x < picture_.width; ++x) {
                const uint8_t* p = picture_.PixelAt(x, y);
                uint8_t* d = rgb.data() + (size_t(y) * picture_.width + size_t(x)) * 3;
                d[0] = p[2];
                d[1] = p[1];
                d[2] = p[0];
            }
        SaveScreenshot("library", SystemLocalTimeOf(std::time(nullptr)), picture_.width,
                       picture_.height, rgb.data());
    }

    LibraryScreen& screen_;
    UiLanguage language_;
    FreeTypeFonts fonts_;
    LibraryFonts libraryFonts_;
    Platform platform_;
    SdlBoxes boxes_;
    std::unique_ptr<SdlEventLoop> loop_;
    std::unique_ptr<SdlScreen> display_;
    std::unique_ptr<Window> window_;
    Bitmap picture_;
    bool redraw_ = false;
    std::optional<LibraryScreen::Action> chosen_;
    std::chrono::steady_clock::time_point opened_;
    std::set<uint32_t> held_;  // keys down when the window opened
};

// Runs this program again on the game, with the options the library was
// started with; the game's exit code (-1 when it could not be run).
int PlayGame(int argc, char** argv, const std::string& program, const std::string& iniPath,
             ConsoleDiagnostics& diagnostics) {
    std::vector<std::string> args;
    args.push_back(program);
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    args.push_back("--from-library");
    args.push_back(iniPath);
    std::vector<char*> pointers;
    for (std::string& a : args) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    if (int e = posix_spawn(&child, program.c_str(), nullptr, nullptr, pointers.data(), environ);
        e != 0) {
        diagnostics.SayUtf8("cannot run " + program + " for " + iniPath + ": " + std::strerror(e));
        return -1;
    }
    bool forwarded = false;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 && errno != EINTR) return -1;
        // A stop asked of the library ends the game it runs too.
        if (int signal = StopSignalled(); signal != 0 && !forwarded) {
            ::kill(child, signal);
            forwarded = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

int RunGameLibrary(int argc, char** argv, const Options& options, Host& host,
                   ConsoleDiagnostics& diagnostics) {
    CatchStopSignals();
    const UiLanguage language = LibraryLanguage(options, diagnostics);
    const char* home = std::getenv("HOME");
    LibraryScreen::Sources sources;
    sources.dataRoot = DataRootFolder();
    sources.screenshotFolder = ScreenshotFolder();
    sources.screenshotPrefixOf = ScreenshotPrefix;
    sources.browseFrom = home && home[0] == '/' ? home : "/";
    sources.host = &host;
    LibraryScreen screen(sources, language);
    std::string box;  // shown over the library once it is open again
    for (;;) {
        LibraryScreen::Action chosen;
        {
            LibraryWindow window(screen, language, options);
            std::string error;
            if (!window.Open(error)) {
                diagnostics.SayUtf8(error);
                return 1;
            }
            if (!box.empty()) window.Box(box);
            box.clear();
            chosen = window.Run();
        }
        if (chosen.kind != LibraryScreen::Action::Play || StopSignalled()) return 0;
        diagnostics.SayUtf8("starting " + chosen.iniPath + " from the game library");
        const int code = PlayGame(argc, argv, host.ExecutablePath(), chosen.iniPath, diagnostics);
        if (StopSignalled()) return 0;
        screen.Reload();
        screen.SetMessage("", false);
        // Exit code 1: the game did not start (its own box has said so in
        // the original program's words); the library says why and what to do.
        if (code == 1 || code < 0) {
            GameCheck check = CheckGame(chosen.iniPath, host);
            box = StartFailureBoxText(language, check, chosen.iniPath, chosen.title);
            // Every box is a line on stderr too, in English.
            std::string line =
                StartFailureBoxText(UiLanguage::English, check, chosen.iniPath, chosen.title);
            for (char& c : line)
                if (c == '\n') c = ' ';
            diagnostics.SayUtf8("game library: " + line);
            screen.SetMessage(UiFormat(language, UiText::LibraryStartFailed, {chosen.title}), true);
        }
    }
}
