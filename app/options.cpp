/*
 * Turns the command line into an Options value, fills its gaps from the player's preferences and
 * builds the --help text. ParseOptions walks argv once, left to right, and judges rules that span
 * two options only after the walk, so their order does not matter. ApplyPreferences belongs after
 * it, since it writes just the fields still unset; those are optionals, except the code page,
 * which has a flag of its own. Ranges such as the scale's 1 to 16 are written out in both
 * functions and in the usage text, so a changed limit has to be changed in all three.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include "app/player/hotkeys.h"
#include "app/player/preferences.h"
#include "app/player/text_speed.h"

namespace {

// Succeeds only when the whole text is one number that fits T. `12ms`, an empty text and a leading
// space or plus sign all fail, and so does a minus sign when T is unsigned. On a syntax or range
// error from_chars leaves `out` as it was.
template <typename T>
bool ParseNumber(std::string_view s, T& out) {
    int base = 10;
    // from_chars does not take a 0x prefix itself, so it is cut off here: `0x10` becomes `10` in
    // base 16 and gives 16. A bare `0x` is too short for this branch; it is read as decimal, stops
    // at the x and fails.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    // Both tests are needed: the error code catches no digits and overflow (4294967296 for a
    // uint32_t), the end pointer catches text left over after a good number.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// The options are one raw string literal, the keys are appended from kHotkeys, so a new table
// entry shows up in --help by itself. Inside the literal a closing parenthesis directly followed
// by a double quote would end it early.
std::string UsageText() {
    std::string text = R"(usage: vomarin [options] [GAME]

GAME is a game's .ini file or a folder holding exactly one .ini file. Without
it the game lives beside the executable and the .ini has its base name.

  --headless               run without window and audio device, on a virtual clock
  --config-dir DIR         where the settings store lives
                           (default $XDG_CONFIG_HOME/vomarin, else ~/.config/vomarin)
  --codepage N             code page of the game's texts: 932 (Japanese) or 936
                           (Chinese); it also sets the fonts' character set (932:
                           Shift-JIS, 936: GB2312). Without it the texts of the
                           script archive decide, 936 when they do not
  --font-dir DIR           extra folder searched for fonts before the system's fonts
  --cd-dir DIR             folder holding the music CD's tracks as audio files
  --list-tracks            print the CD tracks that were found, one per line, and exit
  --list                   print the games played before (or added), newest first:
                           game id, last played, title, .ini; and exit
  --add DIR                add the game in DIR (a folder whose .ini's first line
                           names an archive that is there) to that list, and exit
  --texthook FILE          write every message as it is shown, one JSON line (- = stdout)
  --log FILE               write the lines said on stderr and the start-up facts
                           (game folder, .ini, code page, fonts, audio device, CD
                           tracks) to FILE
  --trace                  print every command as it runs on stderr: task,
                           block:offset, command name and operands
  --memory-limit MB        the game's memory budget: what its bitmaps, blocks,
                           sounds and snapshots may hold together (16..1048576,
                           default 1024); beyond it a load fails as the command's
                           own allocation failure
  --translation FILE       play the game with the texts of a gettext PO file, as
                           scitext import would write them, in memory: nothing is
                           written (also `translation = NAME.po` in the .ini's
                           [vomarin] section)
  --text-wrap MODE         off (default): every line where the script puts it;
                           word: a line that would cross its bitmap's right edge
                           (less the x where the text began) breaks before the
                           crossing word and goes on one line step down at that
                           x (also `text-wrap = word` in the .ini's [vomarin] section)
  --import-reg FILE        take the game's settings from a Wine user.reg file
                           (the values below Software\Ovra\) before it starts;
                           on Windows, HKCU takes them from the registry itself
  --fullscreen             desktop: start in full screen
  --window                 desktop: start in a window
  --scale N                desktop: the first window at N times the game's size (1..16)
  --scale-mode MODE        desktop: fit (default), integer or stretch
  --filter F               desktop: nearest (default) or smooth, for scales by a fraction
  --dap                    speak the Debug Adapter Protocol on stdin/stdout
  --dap-port N             the same on 127.0.0.1 port N, one client at a time; a
                           client shows the token printed on stderr (or the one
                           in $VOMARIN_DAP_TOKEN) in launch or attach
  --dap-socket PATH        the same on a Unix socket only this user can reach (a
                           bare name: in the private socket folder,
                           $XDG_RUNTIME_DIR or $TMPDIR/vomarin-UID)
  --source-project DIR     with --dap: the project folder of `sciasm -d --project`
                           that frames and breakpoints map to
  --skip                   fast-forward from the start, as if Ctrl were held
  --auto                   auto mode from the start
  --no-notices             no short notice over the picture after a quick save or
                           load, a screenshot or a refused snapshot
  --from-library           set by the game library on the games it starts: a
                           failed start-up is explained by the library's own box
  --ui-language LANG       the language of what the engine adds (its boxes, the
                           slot menu, notices): en, ja or zh (default: the
                           preference, else LC_ALL, LC_MESSAGES or LANG)
  --skip-factor N          how many times faster the game's time runs while
                           fast-forwarding (1..64, default 8)
  --auto-delay BASE,CHAR   auto mode's delay: BASE ms plus CHAR ms per character
                           shown (default 1200,60)
  --skip-after-choices     the skip of read text (Alt+S) waits at a menu and goes
                           on after the choice instead of ending there
  --text-speed F           text revealed F times as fast as the script sets it:
                           0.5, 1 (default: exactly as scripted), 2, 4 or instant
  --volume N               the master volume over the game's own sound, 0..100
                           percent (default 100; never written into its settings)
  --mute                   no sound out (the game plays on as usual)
  --data-dir DIR           where the player's data of this game (the messages
                           seen, the snapshot slots) is kept (default
                           $XDG_DATA_HOME/vomarin/<game id>/, else
                           ~/.local/share/vomarin/<game id>/; headless and
                           replayed runs keep none without it)
  --restore FILE           start from a snapshot instead of from the beginning (the
                           snapshot's game; its times count from this run's start)
  --save-dir DIR           where the game's save files are written (default: the game
                           folder when writable, else $XDG_DATA_HOME/vomarin/<game id>/)
  --help                   this text
  --version                the program's version, then exit

Headless, and the desktop's replay (--input without --headless: the input file
played in the real window on the virtual clock, screenshots read from it):
  --clock-start MS         millisecond clock at start, 0 to 4294967295 (default 1000000)
  --clock-step MS          virtual milliseconds per frame, 0 to 60000 (default 10)
  --max-frames N           stop after N frames as if the window had been closed
  --max-time MS            stop once MS virtual milliseconds have passed
  --input FILE             scripted player input (a regular file of at most 64 MB)
  --events FILE            write the event log as JSON Lines (- = stdout)
  --screenshot FILE        at exit, write the presented picture as PNG
  --screenshot-at MS:FILE  write the picture once MS virtual ms have passed (repeatable)
  --snapshot-at MS:FILE    write a whole-engine snapshot once MS virtual ms have
                           passed, between two frames (repeatable)
  --audio-out FILE         write the mixed sound as a 16-bit stereo 44100 Hz WAV file
  --now "YYYY-MM-DD HH:MM:SS"  local date and time at the start of the run

Every box the engine shows is also one English line on stderr that names the
facts (file and folder, task, command, block and offset).

Exit codes: 0 a normal end (window closed, the scripts ended, --max-frames or
--max-time reached); 1 a start-up failure or a bad command line; 2 the game was
ended by a script error.

The desktop's own keys (never passed to the game):
)";
    for (const Hotkey& h : kHotkeys) {
        std::string line = "  " + std::string(h.keys);
        // Puts the action at column 27, or one space after keys too long for that. Keys of 10
        // characters make a line of 12, padded to 27; keys of 30 make 32, padded to 33, so the two
        // texts never touch.
        line.resize(std::max<size_t>(line.size() + 1, 27), ' ');
        text += line + std::string(h.action) + "\n";
    }
    text += "\nPlayer preferences: $XDG_CONFIG_HOME/vomarin/preferences.ini (see the man page).\n";
    return text;
}

// Every assignment is guarded by a test that the field is unset, which is what lets the command
// line win. A field that neither source sets stays unset.
void Options::ApplyPreferences(const Preferences& prefs) {
    // The test asks whether a value is present, not whether it is true. After --window the field
    // holds false, which counts as set, so a full screen preference cannot override it.
    if (!fullScreen) fullScreen = prefs.GetBool("fullscreen");
    if (!scale)
        if (std::optional<long> n = prefs.GetInt("scale", 1, 16)) scale = int(*n);
    if (!scaleMode) scaleMode = prefs.GetChoice("scale-mode", {"fit", "integer", "stretch"});
    if (!filter) filter = prefs.GetChoice("filter", {"nearest", "smooth"});
    if (!autoMode) autoMode = prefs.GetBool("auto");
    if (!skipUnseen) skipUnseen = prefs.GetBool("skip-unseen");
    if (!skipAfterChoices) skipAfterChoices = prefs.GetBool("skip-after-choices");
    // A speed word that ParseTextSpeed does not accept leaves the field unset without a message
    // here, while ParseOptions refuses it with an error. An instant speed is stored as 0 and still
    // counts as set.
    if (!textSpeedPercent)
        if (std::optional<std::string> v = prefs.Get("text-speed"))
            textSpeedPercent = ParseTextSpeed(*v);
    if (!volumePercent)
        if (std::optional<long> n = prefs.GetInt("volume", 0, 100)) volumePercent = uint32_t(*n);
    if (!mute) mute = prefs.GetBool("mute");
    if (!uiLanguage) uiLanguage = prefs.GetChoice("ui-language", {"en", "ja", "zh"});
    if (!notices) notices = prefs.GetBool("notices");
    if (!fastForwardFactor)
        if (std::optional<long> n = prefs.GetInt("skip-factor", 1, 64))
            fastForwardFactor = uint32_t(*n);
    // Both halves are checked while still signed longs, before the cast: -1 would otherwise become
    // 4294967295. If one half is out of range the whole pair is dropped, so a delay is never half
    // preference and half default.
    if (!autoDelay)
        if (std::optional<std::pair<long, long>> d = prefs.GetPair("auto-delay", ',');
            d && d->first >= 0 && d->first <= 60000 && d->second >= 0 && d->second <= 10000)
            autoDelay = std::pair<uint32_t, uint32_t>(uint32_t(d->first), uint32_t(d->second));
    // `codepage` is a plain int that starts at 936, so its value cannot tell whether anyone chose
    // it; the flag does.
    if (!codepageGiven) {
        // The bounds given to GetInt also span 933 to 935, hence the exact test after it.
        if (std::optional<long> cp = prefs.GetInt("codepage", 932, 936);
            cp && (*cp == 932 || *cp == 936)) {
            codepage = int(*cp);
            // From here on a preferred code page counts as given, just like one from the command
            // line, and the script archive's texts no longer decide.
            codepageGiven = true;
        }
    }
}

// Stops at the first bad argument. A repeated option overwrites its earlier value, except the
// timed shots, which add up. --help and --version are merely recorded, so a bad argument elsewhere
// on the line still fails the parse.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // Takes the next argument whatever it looks like, so a value may begin with a dash, as in
        // `--events -`. It advances the loop's own `i`, captured by reference; without that the
        // value would be read again as an option or as GAME. The pointer returned points into
        // argv.
        auto value = [&](std::string_view name) -> const char* {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // Works on any integer type, and the type of `out` sets the first range: a uint32_t field
        // refuses -1 and 4294967296 before the caller's own check runs. For a missing value the
        // message from `value` is kept.
        auto number = [&](std::string_view name, auto& out) -> bool {
            const char* v = value(name);
            if (!v) return false;
            if (!ParseNumber(std::string_view(v), out)) {
                error = std::string(name) + ": not a number: " + v;
                return false;
            }
            return true;
        };
        // An empty argument is accepted and stored, and for the plain string fields that is the
        // same state as an option not given.
        auto text = [&](std::string_view name, std::string& out) -> bool {
            const char* v = value(name);
            if (!v) return false;
            out = v;
            return true;
        };
        // Branches report failure through `ok` and do not return. They may therefore store a value
        // that was just refused, because the shared test after the chain discards the whole
        // Options.
        bool ok = true;
        // Whole words are compared, so an option and its value must be two arguments; `--scale=2`
        // matches nothing here and ends as an unknown option.
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--list-tracks") {
            o.listTracks = true;
        } else if (arg == "--list") {
            o.listGames = true;
        } else if (arg == "--add") {
            ok = text(arg, o.addGame);
        } else if (arg == "--clock-start") {
            ok = number(arg, o.clockStart);
        } else if (arg == "--clock-step") {
            ok = number(arg, o.clockStep);
            // Only the upper bound needs a test, as the field is unsigned and 0 is allowed. 60000
            // passes, 60001 does not.
            if (ok && o.clockStep > kLongestClockStep) {
                error = "--clock-step must be 0 to " + std::to_string(kLongestClockStep) +
                        " (milliseconds per frame)";
                ok = false;
            }
        } else if (arg == "--max-frames") {
            uint64_t n;
            ok = number(arg, n);
            o.maxFrames = n;
        } else if (arg == "--max-time") {
            uint64_t n;
            ok = number(arg, n);
            o.maxTime = n;
        } else if (arg == "--input") {
            ok = text(arg, o.inputFile);
        } else if (arg == "--events") {
            ok = text(arg, o.eventsFile);
        } else if (arg == "--screenshot") {
            ok = text(arg, o.screenshot);
        } else if (arg == "--screenshot-at" || arg == "--snapshot-at") {
            // Both options share the form MS:FILE and differ only in the list they fill.
            std::string timedArg;
            ok = text(arg, timedArg);
            // The first colon splits the text, so FILE may hold more of them: `1500:C:/a.png`
            // gives 1500 and `C:/a.png`.
            size_t colon = timedArg.find(':');
            Options::TimedShot shot;
            // Refuses a text with no colon, one whose time is not a number (`:a.png` has an empty
            // one) and one with no file name (`1500:`). The search result is tested first because
            // the other two conditions need a real position. `ok` guards the block so that a
            // missing value keeps its own message.
            if (ok && (colon == std::string::npos ||
                       !ParseNumber(std::string_view(timedArg).substr(0, colon), shot.ms) ||
                       colon + 1 == timedArg.size())) {
                error = std::string(arg) + " wants MS:FILE, not " + timedArg;
                ok = false;
            } else if (ok) {
                // Shots are appended in command-line order, not sorted by time; code that walks
                // either list must not expect rising times.
                shot.file = timedArg.substr(colon + 1);
                (arg == "--snapshot-at" ? o.snapshotsAt : o.screenshotsAt).push_back(shot);
            }
        } else if (arg == "--audio-out") {
            ok = text(arg, o.audioOut);
        } else if (arg == "--now") {
            ok = text(arg, o.now);
        } else if (arg == "--config-dir") {
            ok = text(arg, o.configDir);
        } else if (arg == "--codepage") {
            ok = number(arg, o.codepage);
            // Needed even for `--codepage 936`, which equals the default: without the flag
            // ApplyPreferences could replace it.
            o.codepageGiven = ok;
            if (ok && o.codepage != 932 && o.codepage != 936) {
                error = "--codepage must be 932 or 936";
                ok = false;
            }
        } else if (arg == "--font-dir") {
            ok = text(arg, o.fontDir);
        } else if (arg == "--cd-dir") {
            ok = text(arg, o.cdDir);
        } else if (arg == "--texthook") {
            ok = text(arg, o.textHook);
        } else if (arg == "--log") {
            ok = text(arg, o.logFile);
        } else if (arg == "--text-wrap") {
            std::string mode;
            ok = text(arg, mode);
            if (ok && mode != "off" && mode != "word") {
                error = "--text-wrap must be off or word";
                ok = false;
            }
            // Stored only when valid. Without the option the field stays unset, which leaves the
            // choice to the game's .ini.
            if (ok) o.textWrap = mode;
        } else if (arg == "--translation") {
            ok = text(arg, o.translation);
        } else if (arg == "--trace") {
            o.trace = true;
        } else if (arg == "--memory-limit") {
            ok = number(arg, o.memoryLimitMb);
            // The upper bound is 2 to the 20th MB, or 2 to the 40th bytes, so the limit converted
            // to bytes still fits in 64 bits.
            if (ok && (o.memoryLimitMb < 16 || o.memoryLimitMb > 1048576)) {
                error = "--memory-limit must be 16 to 1048576 (MB)";
                ok = false;
            }
        } else if (arg == "--import-reg") {
            ok = text(arg, o.importReg);
        } else if (arg == "--fullscreen") {
            o.fullScreen = true;
        } else if (arg == "--window") {
            // Stores false and does not clear the field, so that the choice of a window counts as
            // made. Of --fullscreen and --window the later one wins.
            o.fullScreen = false;
        } else if (arg == "--scale") {
            // ParseNumber needs a plain integer to write to, so the number passes through a local
            // before it goes into the optional. Being signed, it also needs the lower bound: -2
            // parses and is refused by the range test.
            int n = 0;
            ok = number(arg, n);
            if (ok && (n < 1 || n > 16)) {
                error = "--scale must be 1 to 16";
                ok = false;
            }
            o.scale = n;
        } else if (arg == "--scale-mode") {
            std::string mode;
            ok = text(arg, mode);
            if (ok && mode != "fit" && mode != "integer" && mode != "stretch") {
                error = "--scale-mode must be fit, integer or stretch";
                ok = false;
            }
            o.scaleMode = mode;
        } else if (arg == "--filter") {
            std::string f;
            ok = text(arg, f);
            if (ok && f != "nearest" && f != "smooth") {
                error = "--filter must be nearest or smooth";
                ok = false;
            }
            o.filter = f;
        } else if (arg == "--dap") {
            o.dap = true;
        } else if (arg == "--dap-port") {
            ok = number(arg, o.dapPort);
            // Port 0 has to be refused: in `dapPort` 0 means that no port was given, and the
            // checks after the loop rely on that.
            if (ok && (o.dapPort < 1 || o.dapPort > 65535)) {
                error = "--dap-port wants a port from 1 to 65535";
                ok = false;
            }
            // A port or a socket switches the adapter on by itself, so --dap need not be given as
            // well.
            o.dap = true;
        } else if (arg == "--dap-socket") {
            ok = text(arg, o.dapSocket);
            o.dap = true;
        } else if (arg == "--source-project") {
            ok = text(arg, o.sourceProject);
        } else if (arg == "--skip") {
            o.fastForward = true;
        } else if (arg == "--auto") {
            o.autoMode = true;
        } else if (arg == "--no-notices") {
            // Stored as false, which is distinct from unset, so a preference cannot turn the
            // notices back on for this run.
            o.notices = false;
        } else if (arg == "--from-library") {
            o.fromLibrary = true;
        } else if (arg == "--ui-language") {
            std::string name;
            ok = text(arg, name);
            if (ok && name != "en" && name != "ja" && name != "zh") {
                error = "--ui-language wants en, ja or zh";
                ok = false;
            }
            o.uiLanguage = name;
        } else if (arg == "--skip-factor") {
            uint32_t n = 0;
            ok = number(arg, n);
            if (ok && (n < 1 || n > 64)) {
                error = "--skip-factor must be 1 to 64";
                ok = false;
            }
            o.fastForwardFactor = n;
        } else if (arg == "--auto-delay") {
            std::string d;
            ok = text(arg, d);
            // Splits at the first comma: `1200,60` gives a base of 1200 and 60 per character.
            // `1200,60,5` fails because `60,5` is not one number, and `1200, 60` fails on the
            // space.
            size_t comma = d.find(',');
            uint32_t base = 0, perCharacter = 0;
            // The comma test must stay first, since the substr calls after it are meaningful only
            // with a real position. Both numbers are unsigned, so the upper bounds are enough.
            if (ok && (comma == std::string::npos ||
                       !ParseNumber(std::string_view(d).substr(0, comma), base) ||
                       !ParseNumber(std::string_view(d).substr(comma + 1), perCharacter) ||
                       base > 60000 || perCharacter > 10000)) {
                error = "--auto-delay wants BASE,CHAR in ms (0..60000 and 0..10000), not " + d;
                ok = false;
            }
            o.autoDelay = std::pair<uint32_t, uint32_t>(base, perCharacter);
        } else if (arg == "--skip-after-choices") {
            o.skipAfterChoices = true;
        } else if (arg == "--text-speed") {
            std::string name;
            ok = text(arg, name);
            o.textSpeedPercent = ParseTextSpeed(name);
            // Tests for a missing result, not for zero, so `instant`, stored as 0, passes. With no
            // value given, `name` is empty and `ok` already false, which keeps the earlier
            // message.
            if (ok && !o.textSpeedPercent) {
                error = "--text-speed wants 0.5, 1, 2, 4 or instant, not " + name;
                ok = false;
            }
        } else if (arg == "--volume") {
            uint32_t n = 0;
            ok = number(arg, n);
            // The number is unsigned and 0 is a valid volume, so one bound is enough.
            if (ok && n > 100) {
                error = "--volume must be 0 to 100";
                ok = false;
            }
            o.volumePercent = n;
        } else if (arg == "--mute") {
            o.mute = true;
        } else if (arg == "--data-dir") {
            ok = text(arg, o.dataDir);
        } else if (arg == "--restore") {
            ok = text(arg, o.restore);
        } else if (arg == "--save-dir") {
            ok = text(arg, o.saveDir);
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Reached by a word of two or more characters that starts with a dash and matched
            // nothing above, so a new option's branch must stand before this one. A lone `-` is
            // too short for it and is handled as GAME.
            error = "unknown option " + std::string(arg) + " (see --help)";
            ok = false;
        } else if (!o.game.empty()) {
            // A game counts as given once the field is non-empty, so an empty argument does not
            // use up the one place.
            error = "only one GAME may be given";
            ok = false;
        } else {
            o.game = std::string(arg);
        }
        // The single way out for a failed branch. The partly filled Options is dropped here, and
        // `error` already holds the message.
        if (!ok) return std::nullopt;
    }
    // Checked after the loop because either option may come first. The adapter listens in one
    // place, and picking one silently would ignore the other request.
    if (o.dapPort != 0 && !o.dapSocket.empty()) {
        error = "--dap-port and --dap-socket: the debugger has one door, choose one";
        return std::nullopt;
    }
    // With neither port nor socket the protocol itself uses standard output, and event or message
    // lines written there would mix with it. Over a port or a socket standard output is free, so
    // `-` is then accepted for both files.
    if (o.dap && o.dapPort == 0 && o.dapSocket.empty() &&
        (o.eventsFile == "-" || o.textHook == "-")) {
        error =
            "--dap speaks on standard output: write --events and --texthook to files (or use "
            "--dap-port)";
        return std::nullopt;
    }
    // `dap` is also set by --dap-port and --dap-socket, so either of them satisfies this as well
    // as --dap does.
    if (!o.sourceProject.empty() && !o.dap) {
        error = "--source-project needs --dap";
        return std::nullopt;
    }
    // Only the form of the arguments has been judged so far; no path has been looked up.
    // CheckOptionFiles tests the input files, folders and output folders it covers against the
    // disk.
    return o;
}
