#pragma once
// End-to-end fixtures: a game folder built with the real tools (sciasm,
// sciarc), run by the real `vomarin --headless`, and its event log read back.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One event-log line: its fields as text (strings unescaped) or numbers.
struct LoggedEvent {
    std::map<std::string, std::string> text;
    std::map<std::string, int64_t> number;
    std::string ev() const { return text.count("ev") ? text.at("ev") : ""; }
    std::string Str(const std::string& k) const { return text.count(k) ? text.at(k) : ""; }
    int64_t Num(const std::string& k, int64_t otherwise = -1) const {
        return number.count(k) ? number.at(k) : otherwise;
    }
};

// Parses one flat JSON object of strings and integers; none when it is not one.
std::optional<LoggedEvent> ParseEventLine(const std::string& line);

struct RunResult {
    int exitCode = -1;
    std::vector<LoggedEvent> events;
    std::string stderrText;
    // The events named `ev`, in order.
    std::vector<LoggedEvent> All(const std::string& ev) const;
};

class GameFolder {
public:
    // A fresh folder under the build tree, named after the test.
    explicit GameFolder(const std::string& name);
    const std::filesystem::path& Dir() const { return dir_; }
    std::filesystem::path Path(const std::string& name) const { return dir_ / name; }

    // Assembles each source with sciasm (in order: entry 0 first) and archives
    // them with sciarc as `archive` (packed by default); the .ini names it.
    void AddScripts(const std::vector<std::string>& sources,
                    const std::string& archive = "scripts.arc", bool pack = true,
                    int codepage = 936);
    void WriteFile(const std::string& name, const std::string& bytes);
    void WriteIni(const std::string& firstLine, const std::string& iniName = "game.ini");
    std::string ReadFile(const std::string& name) const;

    // Runs `vomarin --headless --events <log> [args] <folder>`; `input` becomes --input.
    RunResult Run(const std::vector<std::string>& args = {}, const std::string& input = "",
                  const std::string& game = "") const;

private:
    std::filesystem::path dir_;
};

// Runs a command line through the shell; returns its exit code and fills `out` with stdout.
int RunCommand(const std::string& command, std::string* out = nullptr, std::string* err = nullptr);
std::string ShellQuote(const std::string& s);
std::string BuildPath(const std::string& program);

// The whole content of a file ("" when it cannot be read).
std::string ReadAll(const std::filesystem::path& p);
// The "# shot MS FILE" lines of a playthrough: the key scenes' screenshots.
struct PlaythroughShot {
    std::string ms, file;
};
std::vector<PlaythroughShot> ShotsOf(const std::filesystem::path& playthrough);
// The event log's lines whose "t" is at least `from`, each "t" moved by `shift`
// (to compare a run that resumed a moment with the run that never left it).
std::vector<std::string> LogLinesFrom(const std::string& log, uint64_t from, int64_t shift);
// The event log's lines after the first one that holds `mark`.
std::vector<std::string> LogLinesAfter(const std::string& log, const std::string& mark);

// A fresh copy of the built demo into `game`, without its save file. `folder`:
// "" for the Chinese demo, "ja" for the Japanese one.
void CopyDemo(const GameFolder& game, const std::string& folder = "");

// The data folder a game's run made under `dataHome` (XDG_DATA_HOME):
// vomarin/<base>-<8 hex digits>, the first such folder found; empty when there
// is none yet. `quick` below it is the quick slot.
std::filesystem::path GameDataDir(const std::filesystem::path& dataHome, const std::string& base);
// Every such folder, sorted.
std::vector<std::filesystem::path> GameDataDirs(const std::filesystem::path& dataHome,
                                                const std::string& base);
