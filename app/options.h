#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the command line can set (see README, "Command line").
struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;  // --version: print the version line and exit
    bool listTracks = false;
    bool listGames = false;  // --list: the games played before (or added), then exit
    std::string addGame;     // --add DIR: the game in DIR joins them, then exit
    std::string game;        // GAME: empty, a .ini file or a folder

    // Headless.
    uint32_t clockStart = 1000000;
    uint32_t clockStep = 10;
    std::optional<uint64_t> maxFrames;
    std::optional<uint64_t> maxTime;
    std::string inputFile;
    std::string eventsFile;
    std::string screenshot;
    struct TimedShot {
        uint64_t ms;
        std::string file;
    };
    std::vector<TimedShot> screenshotsAt;
    std::vector<TimedShot> snapshotsAt;  // --snapshot-at MS:FILE
    std::string audioOut;
    std::string now;  // "YYYY-MM-DD HH:MM:SS"

    // Both backends.
    std::string configDir;
    int codepage = 936;
    bool codepageGiven = false;  // else the script archive's texts decide
    std::string logFile;         // --log: the stderr lines and the start-up facts
    bool trace = false;          // --trace: every command as it runs, on stderr
    std::string fontDir;
    std::string cdDir;
    std::string textHook;
    std::string importReg;          // a Wine user.reg to take the game's settings from
    uint64_t memoryLimitMb = 1024;  // --memory-limit: what bitmaps, blocks and clips may hold
    std::string translation;        // --translation FILE: a PO file's texts, applied in memory
    std::optional<std::string> textWrap;  // --text-wrap off|word (unset: the .ini's, else off)

    // Desktop window (unset: the player's preferences, else the defaults).
    std::optional<bool> fullScreen;        // --fullscreen / --window
    std::optional<int> scale;              // --scale N: the first window at N times the game's size
    std::optional<std::string> scaleMode;  // --scale-mode fit|integer|stretch
    std::optional<std::string> filter;     // --filter nearest|smooth

    // Reading assists (unset: the player's preferences, else the defaults).
    bool fastForward = false;                   // --skip: as if Ctrl were held from the start
    std::optional<bool> autoMode;               // --auto: auto mode from the start
    std::optional<uint32_t> fastForwardFactor;  // --skip-factor N
    std::optional<std::pair<uint32_t, uint32_t>> autoDelay;  // --auto-delay BASE,PER-CHARACTER
    std::optional<bool> skipUnseen;            // the skip of read text passes unseen text too
    std::optional<bool> skipAfterChoices;      // --skip-after-choices: ... goes on after a choice
    std::optional<uint32_t> textSpeedPercent;  // --text-speed: 100 as scripted, 0 instant
    // The player's master volume over the output (--volume 0..100, --mute).
    std::optional<uint32_t> volumePercent;
    std::optional<bool> mute;
    std::string dataDir;  // --data-dir: the per-game player data (the messages seen)
    // --ui-language en|ja|zh: the language of everything the engine adds
    // (unset: the preference, else the locale's).
    std::optional<std::string> uiLanguage;
    // --from-library: started by the game library, which explains a failed
    // start-up in its own window (the desktop shows no second box then).
    bool fromLibrary = false;
    // --no-notices: no notice over the picture (quick save, screenshot, ...).
    std::optional<bool> notices;

    // Fills what the command line left unset from the player's preferences
    // (the command line wins for this run).
    void ApplyPreferences(const class Preferences& prefs);

    // The debug adapter.
    bool dap = false;
    int dapPort = 0;        // 0: standard input and output
    std::string dapSocket;  // a Unix socket instead (a bare name: in the private socket folder)
    std::string sourceProject;
    std::string restore;  // --restore FILE: start from this snapshot
    std::string saveDir;  // --save-dir DIR: where the game's block files are written
};

// A frame is at most a minute of virtual time: longer steps only make every
// timed wait end at once.
constexpr uint32_t kLongestClockStep = 60000;

// Parses argv. On an error returns none and sets `error` to a message for the user.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);
std::string UsageText();
