#include "tests/support/web_twin.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// The regular files below `root`, as paths relative to it.
std::set<std::string> FilesUnder(const fs::path& root) {
    std::set<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) out.insert(it->path().lexically_relative(root).string());
    return out;
}

// Where two texts part: the line number and both lines, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream sa(a), sb(b);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ga = bool(std::getline(sa, la)), gb = bool(std::getline(sb, lb));
        if (!ga && !gb) return "they differ only in their last line's ending";
        if (!ga || !gb || la != lb) {
            auto cut = [](const std::string& s) {
                return s.size() > 300 ? s.substr(0, 300) + "..." : s;
            };
            return "line " + std::to_string(line) + ":\n  native: " + (ga ? cut(la) : "(none)") +
                   "\n  web:    " + (gb ? cut(lb) : "(none)");
        }
    }
}

bool LooksLikeText(const std::string& bytes) {
    return bytes.find('\0') == std::string::npos;
}

// The same owner as `from` (a link or folder of another user stays one); as
// another user than root, only what the user may give.
void CopyOwner(const fs::path& from, const fs::path& to) {
    struct stat st;
    if (::lstat(from.c_str(), &st) == 0) (void)::lchown(to.c_str(), st.st_uid, st.st_gid);
}

// A copy of the folder `from` at `to` as it is: links stay links, FIFOs are
// made again (never opened), everything keeps its owner and permission bits.
void CopyTree(const fs::path& from, const fs::path& to) {
    fs::create_directory(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        const fs::path target = to / e.path().filename();
        const fs::file_status st = e.symlink_status();
        if (fs::is_symlink(st))
            fs::copy_symlink(e.path(), target);
        else if (fs::is_directory(st))
            CopyTree(e.path(), target);
        else if (fs::is_fifo(st))
            ASSERT_EQ(::mkfifo(target.c_str(), mode_t(st.permissions())), 0) << target;
        else if (fs::is_regular_file(st))
            fs::copy_file(e.path(), target);
        CopyOwner(e.path(), target);
    }
    fs::permissions(to, fs::status(from).permissions());
    CopyOwner(from, to);
}

// Everything below `root` that is not a regular file, by its path relative to
// it: folders (an empty one the game saves into, one the engine made), links
// with the text they hold, FIFOs.
std::map<std::string, std::string> OtherEntriesUnder(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        const fs::file_status st = it->symlink_status(ec);
        const std::string name = it->path().lexically_relative(root).string();
        if (fs::is_symlink(st))
            out[name] = "a link to " + fs::read_symlink(it->path(), ec).string();
        else if (fs::is_directory(st))
            out[name] = "a folder";
        else if (fs::is_fifo(st))
            out[name] = "a FIFO";
    }
    return out;
}

}  // namespace

std::string WebTwinProgram() {
    const char* p = std::getenv("VOMARIN_E2E_WEB");
    return p ? p : "";
}

WebTwinRun RunWebTwin(const std::string& program, const std::string& arguments,
                      const fs::path& dir) {
    WebTwinRun web;
    fs::path before = dir.string() + ".before-web";
    web.left = dir.string() + ".web";
    fs::remove_all(before);
    fs::remove_all(web.left);
    CopyTree(dir, before);
    web.exitCode = RunCommand(ShellQuote(program) + arguments + " </dev/null", &web.stdoutText,
                              &web.stderrText);
    // VOMARIN_E2E_WEB_LOG: one line per twin run (tests/web/e2e.sh counts them).
    if (const char* log = std::getenv("VOMARIN_E2E_WEB_LOG"); log && *log)
        std::ofstream(log, std::ios::app) << dir.string() + "\n" << std::flush;
    fs::rename(dir, web.left);
    fs::rename(before, dir);
    return web;
}

void ExpectSameAsWebTwin(const fs::path& dir, int exitCode, const std::string& stdoutText,
                         const std::string& stderrText, const WebTwinRun& web) {
    EXPECT_EQ(web.exitCode, exitCode) << "the web run's exit code; its standard error:\n"
                                      << web.stderrText;
    EXPECT_EQ(web.stdoutText, stdoutText) << "the web run's standard output";
    EXPECT_EQ(web.stderrText, stderrText) << "the web run's standard error";
    std::set<std::string> native = FilesUnder(dir), webFiles = FilesUnder(web.left);
    for (const std::string& f : native) {
        if (!webFiles.count(f)) {
            ADD_FAILURE() << "the web run did not write " << f;
            continue;
        }
        std::string a = ReadAll(dir / f), b = ReadAll(web.left / f);
        if (a == b) continue;
        if (LooksLikeText(a) && LooksLikeText(b))
            ADD_FAILURE() << "the web run's " << f << " differs, " << FirstDifference(a, b);
        else
            ADD_FAILURE() << "the web run's " << f << " differs (" << b.size()
                          << " bytes, the native run's " << a.size() << ")";
    }
    for (const std::string& f : webFiles)
        if (!native.count(f))
            ADD_FAILURE() << "the web run wrote " << f << ", the native run did not";
    const std::map<std::string, std::string> nativeOthers = OtherEntriesUnder(dir),
                                             webOthers = OtherEntriesUnder(web.left);
    for (const auto& [name, what] : nativeOthers) {
        auto w = webOthers.find(name);
        if (w == webOthers.end())
            ADD_FAILURE() << "the web run left no " << name << " (" << what
                          << " after the native run)";
        else if (w->second != what)
            ADD_FAILURE() << "the web run left " << name << " as " << w->second
                          << ", the native run as " << what;
    }
    for (const auto& [name, what] : webOthers)
        if (!nativeOthers.count(name))
            ADD_FAILURE() << "the web run left " << name << " (" << what
                          << "), the native run did not";
}
