/*
 * Builds game folders, runs the engine on them through the shell and turns its event log into
 * values a test can check. A GameFolder is filled first, by AddScripts, CopyDemo or plain file
 * writes, and Run then starts the engine on it. Run passes through RunCommand, which collects
 * output and exit code, and ParseEventLine, which reads one log line at a time. The files in the
 * folder are the state that these steps share, so a later run sees what an earlier one left, apart
 * from the event log.
 */
#include "tests/support/e2e.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/shared/codepage.h"
#include "tests/support/web_twin.h"

namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<PlaythroughShot> ShotsOf(const fs::path& playthrough) {
    std::vector<PlaythroughShot> shots;
    std::istringstream in(ReadAll(playthrough));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string hash, word;
        PlaythroughShot s;
        // Takes lines such as "# shot 1500 a.png", giving ms 1500 and file "a.png". The file name
        // ends at the first space, and other lines are skipped.
        if (words >> hash >> word >> s.ms >> s.file && hash == "#" && word == "shot")
            shots.push_back(s);
    }
    return shots;
}

// Keeps the lines logged at `from` or later and moves their times by `shift`. With from 200 and
// shift -200, {"t":250,"ev":"x"} becomes {"t":50,"ev":"x"}. The time is compared before it is
// shifted, and lines that don't begin with "t" are dropped.
std::vector<std::string> LogLinesFrom(const std::string& log, uint64_t from, int64_t shift) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::string prefix = "{\"t\":";
        if (line.rfind(prefix, 0) != 0) continue;
        size_t comma = line.find(',');
        uint64_t t = std::stoull(line.substr(prefix.size(), comma - prefix.size()));
        if (t < from) continue;
        out.push_back(prefix + std::to_string(int64_t(t) + shift) + line.substr(comma));
    }
    return out;
}

std::vector<std::string> LogLinesAfter(const std::string& log, const std::string& mark) {
    std::vector<std::string> out;
    bool seen = false;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        // Adding comes before the search, so the line with the mark is itself left out. Only the
        // first mark counts; later lines that contain it are kept.
        if (seen) out.push_back(line);
        if (!seen && line.find(mark) != std::string::npos) seen = true;
    }
    return out;
}

// A fresh copy of the built demo: no save file, no settings.
void CopyDemo(const GameFolder& game, const std::string& folder) {
    const fs::path built = fs::path(VOMARIN_BUILD_DIR) / "demo" / folder;
    // A failed ASSERT_TRUE returns from this function only, and the caller runs on unless it
    // checks for the failure.
    ASSERT_TRUE(fs::exists(built / (folder.empty() ? "demo.ini" : "demo_" + folder + ".ini")))
        << "the demo is not built (target demo)";
    fs::copy(built, game.Dir(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::remove(game.Path("save1.dat"));
}

// Reads one flat JSON object: strings go to `text`, integers to `number`, and bare words such as
// true to `text` as written. Gives nullopt when the line breaks off or has another form, as a
// half-written last line would.
std::optional<LoggedEvent> ParseEventLine(const std::string& line) {
    LoggedEvent e;
    size_t i = 0;
    auto skip = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    };
    // Starts on the opening quote and leaves i just past the closing one; the lambdas and the main
    // loop share i. False means the string never ended or an escape was cut short.
    auto parseString = [&](std::string& out) -> bool {
        if (i >= line.size() || line[i] != '"') return false;
        ++i;
        while (i < line.size() && line[i] != '"') {
            char c = line[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            if (i >= line.size()) return false;
            char esc = line[i++];
            switch (esc) {
                case 'n':
                    out += '\n';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'u': {
                    if (i + 4 > line.size()) return false;
                    uint32_t c1 = std::stoul(line.substr(i, 4), nullptr, 16);
                    i += 4;
                    if (c1 >= 0xD800 && c1 < 0xDC00 && i + 6 <= line.size() && line[i] == '\\') {
                        uint32_t c2 = std::stoul(line.substr(i + 2, 4), nullptr, 16);
                        i += 6;
                        c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                    }
                    AppendUtf8(out, c1);
                    break;
                }
                // Covers the quote, the backslash and the slash, which stand for themselves after
                // a backslash.
                default:
                    out += esc;
            }
        }
        if (i >= line.size()) return false;
        ++i;
        return true;
    };
    skip();
    if (i >= line.size() || line[i++] != '{') return std::nullopt;
    for (;;) {
        skip();
        if (i < line.size() && line[i] == '}') return e;
        std::string key;
        if (!parseString(key)) return std::nullopt;
        skip();
        if (i >= line.size() || line[i++] != ':') return std::nullopt;
        skip();
        if (i < line.size() && line[i] == '"') {
            std::string v;
            if (!parseString(v)) return std::nullopt;
            e.text[key] = v;
        } else {
            // Only digits and minus signs are taken. At 1.5 the scan stops on the point, which is
            // neither a comma nor a brace, so the whole line is rejected below.
            size_t end = i;
            while (end < line.size() &&
                   (line[end] == '-' || (line[end] >= '0' && line[end] <= '9')))
                ++end;
            if (end == i) {
                // true/false/null/other: kept as text.
                while (end < line.size() && line[end] != ',' && line[end] != '}') ++end;
                e.text[key] = line.substr(i, end - i);
            } else {
                e.number[key] = std::stoll(line.substr(i, end - i));
            }
            i = end;
        }
        skip();
        if (i < line.size() && line[i] == ',') {
            ++i;
            continue;
        }
        if (i < line.size() && line[i] == '}') return e;
        return std::nullopt;
    }
}

std::vector<LoggedEvent> RunResult::All(const std::string& ev) const {
    std::vector<LoggedEvent> out;
    for (const LoggedEvent& e : events)
        if (e.ev() == ev) out.push_back(e);
    return out;
}

// Nothing is special to the shell inside single quotes except the quote itself. It is written by
// closing the string, adding an escaped quote and opening it again: it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string BuildPath(const std::string& program) {
    return std::string(VOMARIN_BUILD_DIR) + "/" + program;
}

int RunCommand(const std::string& command, std::string* out, std::string* err) {
    // popen hands back one stream only, so stderr goes through a file. The process id in its name
    // keeps tests that run in parallel processes apart.
    fs::path errFile =
        fs::temp_directory_path() / ("vomarin-e2e-" + std::to_string(::getpid()) + ".err");
    std::string full = command + " 2>" + ShellQuote(errFile.string());
    FILE* p = ::popen(full.c_str(), "r");
    if (!p) return -1;
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    // pclose waits for the command to end, so the error file is complete when it is read below.
    int status = ::pclose(p);
    if (out) *out = text;
    if (err) *err = ReadAll(errFile);
    fs::remove(errFile);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's own convention, so a crash gives the same number whether the shell
    // reports it or dies of it: signal 11 becomes 139.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

GameFolder::GameFolder(const std::string& name) {
    // ctest runs every test in a process of its own, in parallel: each test gets
    // its own folders, whatever names its fixtures choose.
    fs::path root = fs::path(VOMARIN_BUILD_DIR) / "e2e-games";
    // The pointer is null outside a running test, and the folder then sits directly under the
    // root.
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        root /= std::string(test->test_suite_name()) + "." + test->name();
    dir_ = root / name;
    // Files from an earlier run would otherwise leak into this one. A second GameFolder with the
    // same name in one test empties the first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
}

// Assembles each source to a numbered .bin, packs these into the archive in the order given, and
// names the archive in the ini file. A failing tool throws with its stderr, so no test goes on
// with a half-built game.
void GameFolder::AddScripts(const std::vector<std::string>& sources, const std::string& archive,
                            bool pack, int codepage) {
    std::string bins;
    for (size_t i = 0; i < sources.size(); ++i) {
        fs::path src = dir_ / ("script" + std::to_string(i) + ".asm");
        fs::path bin = dir_ / ("script" + std::to_string(i) + ".bin");
        WriteFile(src.filename().string(), sources[i]);
        std::string err;
        int rc =
            RunCommand(ShellQuote(BuildPath("sciasm")) + " --codepage " + std::to_string(codepage) +
                           " " + ShellQuote(src.string()) + " -o " + ShellQuote(bin.string()),
                       nullptr, &err);
        if (rc != 0) throw std::runtime_error("sciasm failed: " + err);
        bins += " " + ShellQuote(bin.string());
    }
    std::string err;
    int rc = RunCommand(ShellQuote(BuildPath("sciarc")) + " create " + (pack ? "--pack " : "") +
                            ShellQuote((dir_ / archive).string()) + bins,
                        nullptr, &err);
    if (rc != 0) throw std::runtime_error("sciarc failed: " + err);
    WriteIni(archive);
}

void GameFolder::WriteFile(const std::string& name, const std::string& bytes) {
    // `name` may contain folders, which are made here.
    fs::create_directories((dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

void GameFolder::WriteIni(const std::string& firstLine, const std::string& iniName) {
    WriteFile(iniName, firstLine + "\r\n");
}

std::string GameFolder::ReadFile(const std::string& name) const {
    return ReadAll(dir_ / name);
}

RunResult GameFolder::Run(const std::vector<std::string>& args, const std::string& input,
                          const std::string& game) const {
    fs::path log = dir_ / "events.jsonl";
    // A run that fails before it logs anything must not show the events of the run before.
    fs::remove(log);
    // The program's name is left out so that the web twin can be given exactly the same arguments.
    std::string cmd = " --headless --events " + ShellQuote(log.string()) + " --config-dir " +
                      ShellQuote((dir_ / "config").string());
    if (!input.empty()) {
        fs::path in = dir_ / "input.txt";
        std::ofstream(in, std::ios::binary) << input;
        cmd += " --input " + ShellQuote(in.string());
    }
    for (const std::string& a : args) cmd += " " + ShellQuote(a);
    cmd += " " + ShellQuote(game.empty() ? dir_.string() : game);
    std::optional<WebTwinRun> web;
    // Without a twin program `web` stays empty, and the comparison below is skipped.
    if (std::string program = WebTwinProgram(); !program.empty())
        web = RunWebTwin(program, cmd, dir_);
    RunResult r;
    std::string out;
    // With /dev/null as its input the engine reads an end of file at once and can't wait on the
    // terminal of whoever runs the tests.
    r.exitCode =
        RunCommand(ShellQuote(BuildPath("vomarin")) + cmd + " </dev/null", &out, &r.stderrText);
    if (web) ExpectSameAsWebTwin(dir_, r.exitCode, out, r.stderrText, *web);
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);)
        if (auto e = ParseEventLine(line)) r.events.push_back(*e);
    return r;
}

// Finds the folders named base, a dash and eight lowercase hex digits: for "demo" that is 4 + 9 =
// 13 characters, as in "demo-0a1b2c3d". The length check comes first, so name[base.size()] is
// within the name.
std::vector<std::filesystem::path> GameDataDirs(const std::filesystem::path& dataHome,
                                                const std::string& base) {
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dataHome / "vomarin", ec)) {
        const std::string name = e.path().filename().string();
        if (name.size() != base.size() + 9 || name.compare(0, base.size(), base) != 0 ||
            name[base.size()] != '-')
            continue;
        if (name.find_first_not_of("0123456789abcdef", base.size() + 1) != std::string::npos)
            continue;
        found.push_back(e.path());
    }
    // Directories are listed in no fixed order; sorting makes the first one, which GameDataDir
    // returns, the same each time.
    std::sort(found.begin(), found.end());
    return found;
}

std::filesystem::path GameDataDir(const std::filesystem::path& dataHome, const std::string& base) {
    std::vector<std::filesystem::path> all = GameDataDirs(dataHome, base);
    return all.empty() ? std::filesystem::path() : all.front();
}
