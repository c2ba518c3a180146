// Every tool's output (and the engine's screenshot) named as a new file, a regular file, a link, a
// dangling link, a FIFO, '-', a descriptor's name and a missing folder, run as root and as an
// unprivileged user: a link stays a link (its file gets the bytes), a FIFO stays a FIFO (its reader
// gets them), '-' streams, a missing folder is refused naming it, and no temporary is left. '-' as
// the one input reads standard input. /dev/stdout and /dev/null are named only by the unprivileged
// user, who could not replace them even if a tool tried; /dev/null is checked to be a character
// device afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBuild = VOMARIN_BUILD_DIR;
const char* kTools[] = {"sciasm", "sciarc", "sciimg", "scisnd", "scitext", "vomarin"};
// Serves as both the user and the group number given to setpriv, so no account name has to be
// looked up.
constexpr uid_t kNobody = 65534;

// A folder of its own in /tmp that every user may write, with the tools and
// their inputs copied in (the build tree may be closed to other users).
class Workspace {
public:
    Workspace() {
        // mkdtemp replaces the six X's in the string's own buffer, so after the call pattern holds
        // the real folder name. That is why a writable std::string is needed and not a literal.
        std::string pattern = (fs::temp_directory_path() / "vomarin-tool-outputs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        dir_ = pattern;
        // mkdtemp makes the folder for its owner alone, so without this the unprivileged user
        // could not enter it. The walk further down visits what is inside the folder, not the
        // folder itself.
        Open(dir_);
        for (const char* t : kTools) fs::copy_file(kBuild / t, dir_ / t);
        const fs::path assets = kBuild / "demo-assets";
        for (const char* f : {"title.png", "title.bmp", "chime.wav", "chime.snd"})
            fs::copy_file(assets / f, dir_ / f);
        fs::create_directory(dir_ / "game");
        // The engine's command names this folder simply as config, which resolves because As()
        // changes into the workspace first.
        fs::create_directory(dir_ / "config");
        for (const char* f : {"demo.ini", "scripts.arc", "images.arc", "sounds.arc"})
            fs::copy_file(kBuild / "demo" / f, dir_ / "game" / f);
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // tool reads it.
        std::ofstream(dir_ / "source.asm") << "SetWindowTitle \"outputs\"\nYield\n";
        // Has to come after the copying and creating above, since it reaches just what exists by
        // now. A file made later, such as script.bin, needs its own Open call in the test.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir_)) Open(e.path());
    }
    ~Workspace() {
        // The error_code form keeps remove_all from reporting a failure by an exception, which
        // must not leave a destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& Dir() const { return dir_; }

    // Every user may read, write and walk it.
    static void Open(const fs::path& p) { ::chmod(p.c_str(), 0777); }

private:
    fs::path dir_;
};

// Paths go into shell command lines, so each one is quoted before it is joined to the rest of the
// text.
std::string Q(const fs::path& p) {
    return ShellQuote(p.string());
}

// One program's command with OUT (and, for the stdin rows, IN) to fill in.
struct ToolCase {
    const char* name;
    std::string command;  // OUT stands for the output, IN for the input
    // Empty when the command has no IN; the standard input test skips such rows.
    std::string input;    // the file IN names
};

// Two rows read script.bin, which the Workspace does not create: a test has to assemble it from
// source.asm before it runs these commands. The paths are built from w, so the rows are valid for
// that one workspace.
std::vector<ToolCase> Cases(const fs::path& w) {
    return {
        {"sciasm", "sciasm IN -o OUT", (w / "source.asm").string()},
        {"sciasm -d", "sciasm -d IN -o OUT", (w / "script.bin").string()},
        {"sciarc create", "sciarc create OUT IN", (w / "script.bin").string()},
        {"sciarc manifest", "sciarc manifest " + Q(w / "game") + " OUT", ""},
        {"sciimg", "sciimg IN -o OUT", (w / "title.png").string()},
        {"sciimg -d", "sciimg -d IN OUT", (w / "title.bmp").string()},
        {"scisnd", "scisnd IN -o OUT", (w / "chime.wav").string()},
        {"scisnd -d", "scisnd -d IN OUT", (w / "chime.snd").string()},
        {"scitext export", "scitext export " + Q(w / "game") + " OUT", ""},
        // The engine's screenshots are written by the same rules.
        {"vomarin --screenshot",
         "vomarin --headless --max-frames 5 --codepage 936 --config-dir config --screenshot OUT " +
             Q(w / "game"),
         ""},
    };
}

// Puts the two names into a command by plain text replacement, so callers pass them already
// quoted, or as a bare '-'. With in "-" and out 'x', "sciasm IN -o OUT" becomes "sciasm - -o 'x'".
std::string Fill(std::string command, const std::string& in, const std::string& out) {
    auto put = [&](const std::string& key, const std::string& value) {
        size_t at = command.find(key);
        // A key the command does not have changes nothing, which lets rows without IN go through
        // the same call.
        if (at != std::string::npos) command.replace(at, key.size(), value);
    };
    put("OUT", out);
    put("IN", in);
    return command;
}

struct User {
    const char* name;
    // Means the command runs without a switch of user. It is false for the unprivileged user and
    // also when the whole test runs as an ordinary user.
    bool root;
};

// The command run as `user` from the workspace's copy of the tools.
std::string As(const User& user, const fs::path& w, const std::string& command) {
    // The change of folder lets commands use relative names such as game or config, and lets "./"
    // find the copied tool.
    std::string line = "cd " + Q(w) + " && ";
    // Only a process that is already root has to drop its rights; any other is unprivileged as it
    // stands, and the command runs directly.
    if (!user.root && ::geteuid() == 0)
        line += "setpriv --reuid=" + std::to_string(kNobody) +
                " --regid=" + std::to_string(kNobody) + " --clear-groups -- ";
    // setpriv covers the tool alone. A redirection that a caller appends is opened by the shell,
    // still as the test's own user.
    return line + "./" + command;
}

// lstat looks at the name itself. stat would follow the link and report on its file, so a kept
// link could not be told from a replaced one. A missing name gives false.
bool IsLink(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}
bool IsFifo(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}
// Also false if the name has become a regular file or a link, which is how a replaced device would
// show.
bool IsCharDevice(const char* p) {
    struct stat st {};
    return ::lstat(p, &st) == 0 && S_ISCHR(st.st_mode);
}

// Names the tools' temporaries would have.
std::vector<std::string> Leftovers(const fs::path& dir) {
    std::vector<std::string> out;
    // Looks in this one folder, not below it. Searching with rfind from position 0 can match only
    // at the start, so it works as a prefix test.
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".vomarin-", 0) == 0)
            out.push_back(e.path().string());
    return out;
}

// How an output is named, and what must hold afterwards.
enum class Named {
    NewFile,
    Regular,
    Link,
    DanglingLink,
    Fifo,
    Dash,
    ProcFd,
    DevStdout,
    DevNull,
    MissingFolder
};
// The name is used in failure messages alone; kind selects both the preparation before the run and
// the checks after it.
struct OutputCase {
    const char* name;
    Named kind;
    bool unprivilegedOnly;
};
const OutputCase kOutputs[] = {
    {"a new file", Named::NewFile, false},
    {"a regular file", Named::Regular, false},
    {"a link", Named::Link, false},
    {"a dangling link", Named::DanglingLink, false},
    {"a FIFO", Named::Fifo, false},
    {"-", Named::Dash, false},
    {"/proc/self/fd/1", Named::ProcFd, false},
    {"/dev/stdout", Named::DevStdout, true},
    {"/dev/null", Named::DevNull, true},
    {"a missing folder", Named::MissingFolder, false},
};

// For each tool a plain run gives the expected bytes. Then each user and each way of naming the
// output gets a fresh folder: the first switch prepares the name, the command runs, and the second
// switch checks what became of it. A new kind of output needs a case in both switches.
TEST(ToolOutputs, NoLinkOrDeviceIsReplacedAndDashStreams) {
    ASSERT_TRUE(fs::exists(kBuild / "demo" / "scripts.arc")) << "the demo is not built";
    ASSERT_TRUE(IsCharDevice("/dev/null"));
    Workspace work;
    const fs::path& w = work.Dir();
    std::string err;
    ASSERT_EQ(RunCommand("cd " + Q(w) + " && ./sciasm source.asm -o script.bin", nullptr, &err), 0)
        << err;
    Workspace::Open(w / "script.bin");

    std::vector<User> users = {{"root", true}, {"an unprivileged user", false}};
    // An ordinary user cannot become another one, so a single row is left. Its root flag is false,
    // so the /dev/stdout and /dev/null rows run for it too.
    if (::geteuid() != 0) users = {{"this user", false}};
    for (const ToolCase& tool : Cases(w)) {
        // What the tool writes, from a plain run: every other way of naming
        // the output must receive the same bytes.
        const fs::path plain = w / "plain.out";
        ASSERT_EQ(
            RunCommand(As(users[0], w, Fill(tool.command, Q(tool.input), Q(plain))), nullptr, &err),
            0)
            << tool.name << ": " << err;
        const std::string expected = ReadAll(plain);
        // With nothing expected, a tool that wrote nothing would pass the comparisons below.
        ASSERT_FALSE(expected.empty()) << tool.name;
        // The next tool's plain run must also start with no file there.
        fs::remove(plain);

        for (const User& user : users) {
            int row = 0;
            for (const OutputCase& o : kOutputs) {
                if (o.unprivilegedOnly && user.root) continue;
                const std::string what =
                    std::string(tool.name) + " to " + o.name + " as " + user.name;
                // The number is taken after the skip above, so skipped rows use none: the missing
                // folder is row7 for root and row9 for the unprivileged user. The names repeat for
                // the next user and tool, so the old folder is removed first.
                const fs::path dir = w / ("row" + std::to_string(row++));
                fs::remove_all(dir);
                fs::create_directory(dir);
                Workspace::Open(dir);
                const fs::path out = dir / "out";
                const fs::path target = dir / "target";
                const fs::path captured = dir / "captured";
                std::string named = Q(out);
                switch (o.kind) {
                    case Named::NewFile:
                        break;
                    case Named::Regular:
                        // Mode 0646 is an unusual one, so a file swapped for a new one with
                        // ordinary permissions shows up in the check below. Its last digit lets
                        // the unprivileged user, who is neither owner nor group, read and write
                        // it.
                        std::ofstream(out) << "old";
                        ::chmod(out.c_str(), 0646);
                        break;
                    case Named::Link:
                        std::ofstream(target) << "old";
                        Workspace::Open(target);
                        // The link's text is relative and resolves from the link's own folder, not
                        // from the workspace where the command runs.
                        fs::create_symlink("target", out);
                        break;
                    case Named::DanglingLink:
                        // No target file is made here, so the tool has to create it through the
                        // link.
                        fs::create_symlink("target", out);
                        break;
                    case Named::Fifo:
                        ASSERT_EQ(::mkfifo(out.c_str(), 0666), 0);
                        // The umask may have cut the mode given to mkfifo, and the unprivileged
                        // user has to open the FIFO for writing.
                        Workspace::Open(out);
                        break;
                    case Named::Dash:
                        named = "-";
                        break;
                    case Named::ProcFd:
                        named = "/proc/self/fd/1";
                        break;
                    case Named::DevStdout:
                        named = "/dev/stdout";
                        break;
                    case Named::DevNull:
                        named = "/dev/null";
                        break;
                    case Named::MissingFolder:
                        // Neither nod nor anything in it exists; only its parent does.
                        named = Q(dir / "nod" / "out");
                        break;
                }
                std::string command = As(user, w, Fill(tool.command, Q(tool.input), named));
                const bool toStdout =
                    o.kind == Named::Dash || o.kind == Named::ProcFd || o.kind == Named::DevStdout;
                // The shell opens captured before setpriv changes the user. The tool therefore
                // inherits a descriptor to a file that its own user may not be allowed to open by
                // name.
                if (toStdout) command += " > " + Q(captured);
                // Opening a FIFO for writing normally waits for a reader, so cat goes to the
                // background before the tool starts. The tool's exit code is saved before the
                // sleep, whose own status would otherwise take its place.
                if (o.kind == Named::Fifo)
                    // The test's own reader; it gives up if the tool never opens the FIFO.
                    command = "(timeout 20 cat " + Q(out) + " > " + Q(captured) + " &) ; " +
                              command + "; code=$?; sleep 0.05; exit $code";
                const int code = RunCommand(command, nullptr, &err);
                // The command does not wait for cat, so it can end with captured still short. The
                // loop polls up to 200 times for 10 ms, about two seconds; bytes still lacking
                // then fail the comparison below.
                if (o.kind == Named::Fifo) {
                    // Wait for the reader to have written what it read.
                    for (int i = 0; i < 200 && ReadAll(captured).size() < expected.size(); ++i)
                        ::usleep(10000);
                }
                // Handled ahead of the other kinds, because here a failing exit is the right
                // result and the check for code 0 would stop the test.
                if (o.kind == Named::MissingFolder) {
                    EXPECT_EQ(code, 1) << what;
                    EXPECT_NE(err.find("the folder " + (dir / "nod").string() + " does not exist"),
                              std::string::npos)
                        << what << "\n"
                        << err;
                    // Exactly one newline means the refusal is a single line, with no second
                    // message after it.
                    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << what << "\n" << err;
                    // The folder must be reported, not created on the way.
                    EXPECT_FALSE(fs::exists(dir / "nod")) << what;
                    continue;
                }
                ASSERT_EQ(code, 0) << what << "\n" << err;
                switch (o.kind) {
                    case Named::NewFile:
                        EXPECT_EQ(ReadAll(out), expected) << what;
                        break;
                    case Named::Regular: {
                        EXPECT_EQ(ReadAll(out), expected) << what;
                        struct stat st {};
                        // lstat again, so that a link put in the file's place would not pass as a
                        // regular file.
                        ASSERT_EQ(::lstat(out.c_str(), &st), 0);
                        EXPECT_TRUE(S_ISREG(st.st_mode)) << what;
                        // The mask drops the file type bits, which st_mode holds beside the
                        // permissions.
                        EXPECT_EQ(st.st_mode & 07777, 0646u) << what << ": its permissions";
                        break;
                    }
                    // One set of checks serves both kinds: the link keeps its text, and target
                    // holds the bytes whether it held "old" before or did not exist.
                    case Named::Link:
                    case Named::DanglingLink:
                        EXPECT_TRUE(IsLink(out)) << what << ": the link was replaced";
                        EXPECT_EQ(fs::read_symlink(out), "target") << what;
                        EXPECT_EQ(ReadAll(target), expected) << what;
                        break;
                    case Named::Fifo:
                        EXPECT_TRUE(IsFifo(out)) << what << ": the FIFO was replaced";
                        EXPECT_EQ(ReadAll(captured), expected) << what;
                        break;
                    case Named::Dash:
                    case Named::ProcFd:
                        EXPECT_EQ(ReadAll(captured), expected) << what;
                        // Commands run in the workspace, so a tool that took '-' for a file name
                        // would leave the file there.
                        EXPECT_FALSE(fs::exists(w / "-")) << what << ": wrote a file named -";
                        break;
                    case Named::DevStdout:
                        EXPECT_EQ(ReadAll(captured), expected) << what;
                        EXPECT_TRUE(IsLink("/dev/stdout")) << what;
                        break;
                    case Named::DevNull:
                        // The device discards the bytes, so the exit code and the device itself
                        // are all there is to check.
                        EXPECT_TRUE(IsCharDevice("/dev/null")) << what;
                        break;
                    case Named::MissingFolder:
                        break;
                }
                EXPECT_EQ(Leftovers(dir), std::vector<std::string>{}) << what;
            }
        }
        EXPECT_TRUE(IsCharDevice("/dev/null")) << tool.name;
    }
}

// Runs each command that has an input twice, once with the file named and once with '-' and the
// file redirected in, and compares the two outputs. The result does not have to be known
// beforehand.
TEST(ToolOutputs, DashIsStandardInputForTheOneInput) {
    ASSERT_TRUE(fs::exists(kBuild / "demo" / "scripts.arc")) << "the demo is not built";
    Workspace work;
    const fs::path& w = work.Dir();
    std::string err;
    ASSERT_EQ(RunCommand("cd " + Q(w) + " && ./sciasm source.asm -o script.bin", nullptr, &err), 0)
        << err;
    Workspace::Open(w / "script.bin");
    User users[] = {{"root", true}, {"an unprivileged user", false}};
    for (const User& user : users) {
        // Without root rights only the second row runs, and As() then adds no setpriv.
        if (user.root && ::geteuid() != 0) continue;
        for (const ToolCase& tool : Cases(w)) {
            if (tool.input.empty()) continue;
            const std::string what = std::string(tool.name) + " as " + user.name;
            const fs::path fromFile = w / "from-file", fromStdin = w / "from-stdin";
            // Both outputs are removed by the test's own process, so bytes from an earlier tool
            // cannot pass for new ones and no file of another user is in the way.
            fs::remove(fromFile);
            fs::remove(fromStdin);
            ASSERT_EQ(RunCommand(As(user, w, Fill(tool.command, Q(tool.input), Q(fromFile))),
                                 nullptr, &err),
                      0)
                << what << "\n"
                << err;
            ASSERT_EQ(RunCommand(As(user, w, Fill(tool.command, "-", Q(fromStdin))) + " < " +
                                     Q(tool.input),
                                 nullptr, &err),
                      0)
                << what << "\n"
                << err;
            EXPECT_FALSE(ReadAll(fromFile).empty()) << what;
            EXPECT_EQ(ReadAll(fromStdin), ReadAll(fromFile)) << what;
            EXPECT_FALSE(fs::exists(w / "-")) << what << ": read or wrote a file named -";
        }
        // /dev/null read as an input: an empty entry is no sound entry, and
        // the refusal writes nothing.
        const fs::path out = w / "null.wav";
        // Exit code 1 is a refusal of what was read; wrong arguments are expected to give 2, as a
        // later test checks.
        EXPECT_EQ(RunCommand(As(user, w, "scisnd -d /dev/null " + Q(out)), nullptr, &err), 1)
            << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_TRUE(IsCharDevice("/dev/null"));
    }
}

TEST(ToolOutputs, EveryProgramTellsItsVersion) {
    std::string out, err;
    std::string first;
    for (const char* program : {"vomarin", "sciasm", "sciarc", "sciimg", "scisnd", "scitext"}) {
        ASSERT_EQ(RunCommand(ShellQuote(BuildPath(program)) + " --version", &out, &err), 0)
            << program << "\n"
            << err;
        // One line: the program's name, then the same version for all.
        ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(out.rfind(std::string(program) + " ", 0), 0u) << out;
        // What is left is the blank, the version and the final newline. The comparison with
        // CMakeLists.txt below therefore puts a blank in front and tests a prefix.
        const std::string version = out.substr(std::string(program).size());
        // The first program in the list sets the value that the others are compared with.
        if (first.empty()) first = version;
        EXPECT_EQ(version, first) << program;
    }
    // The version is the build's project VERSION.
    const std::string cmake = ReadAll(fs::path(VOMARIN_SOURCE_DIR) / "CMakeLists.txt");
    const size_t at = cmake.find("project(vomarin VERSION ");
    ASSERT_NE(at, std::string::npos);
    const size_t from = at + std::string("project(vomarin VERSION ").size();
    // Takes the text from just after the key up to the next blank.
    const std::string declared = cmake.substr(from, cmake.find(' ', from) - from);
    EXPECT_EQ(first.rfind(" " + declared, 0), 0u) << first << " vs " << declared;
}

// Each line is split into a program, run from the build folder, and its arguments. The last two
// lines use '-' where it is not accepted, and they too must count as usage errors.
TEST(ToolOutputs, UsageErrorsExitWithTwo) {
    for (const char* line :
         {"sciasm --bogus", "sciarc bogus", "sciarc create", "sciimg --bogus", "scisnd --bogus",
          "scitext bogus", "sciasm", "sciimg", "scisnd", "scitext export", "sciarc manifest",
          "sciasm -d x.arc --project -", "sciarc extract x.arc -"}) {
        const std::string command = line;
        const size_t space = command.find(' ');
        const std::string program = command.substr(0, space);
        // The arguments keep their leading blank, so they can be joined straight to the quoted
        // program: "sciarc bogus" gives "sciarc" and " bogus", while "sciasm" alone gives no
        // arguments.
        const std::string args = space == std::string::npos ? "" : command.substr(space);
        std::string err;
        EXPECT_EQ(RunCommand(ShellQuote(BuildPath(program)) + args, nullptr, &err), 2)
            << line << "\n"
            << err;
    }
}

TEST(ToolOutputs, ImportWritesItsCopyByTheSameRules) {
    ASSERT_TRUE(fs::exists(kBuild / "demo" / "scripts.arc")) << "the demo is not built";
    Workspace work;
    const fs::path& w = work.Dir();
    // A FIFO in the game folder is no game file: the copy must not wait on it.
    ASSERT_EQ(::mkfifo((w / "game" / "pipe").c_str(), 0666), 0);
    std::string err;
    // The FIFO is already in the game folder here, so the export has to get past it as well as the
    // import.
    ASSERT_EQ(RunCommand("cd " + Q(w) + " && ./scitext export game texts.po", nullptr, &err), 0)
        << err;
    // The last import below opens texts.po by name as the unprivileged user. The first one gets it
    // through the shell's redirection.
    Workspace::Open(w / "texts.po");
    std::vector<User> users = {{"root", true}, {"an unprivileged user", false}};
    if (::geteuid() != 0) users = {{"this user", false}};
    int row = 0;
    for (const User& user : users) {
        const std::string what = std::string("scitext import as ") + user.name;
        const fs::path copy = w / ("copy" + std::to_string(row));
        // The number goes up here, after copy has used it, so the two folders of one user share
        // it: copy0 with elsewhere0, then copy1 with elsewhere1.
        const fs::path elsewhere = w / ("elsewhere" + std::to_string(row++));
        for (const fs::path& d : {copy, elsewhere}) {
            fs::create_directory(d);
            Workspace::Open(d);
        }
        // The copy's archive is kept elsewhere and linked in; its .ini is private.
        std::ofstream(elsewhere / "scripts.arc") << "old";
        // The import has to write through the link into this file, so the unprivileged user needs
        // access to it.
        Workspace::Open(elsewhere / "scripts.arc");
        fs::create_symlink(elsewhere / "scripts.arc", copy / "scripts.arc");
        std::ofstream(copy / "demo.ini") << "old";
        ::chmod((copy / "demo.ini").c_str(), 0646);
        // Every msgstr is empty, so the archive comes out as it went in; the PO
        // comes from standard input.
        ASSERT_EQ(RunCommand("timeout 60 sh -c " +
                                 ShellQuote(As(user, w, "scitext import game - " + Q(copy)) +
                                            " < texts.po"),
                             nullptr, &err),
                  0)
            << what << "\n"
            << err;
        EXPECT_TRUE(IsLink(copy / "scripts.arc")) << what << ": the link was replaced";
        // Equal bytes also show that the "old" contents behind the link are gone.
        EXPECT_EQ(ReadAll(elsewhere / "scripts.arc"), ReadAll(w / "game" / "scripts.arc")) << what;
        EXPECT_EQ(ReadAll(copy / "demo.ini"), ReadAll(w / "game" / "demo.ini")) << what;
        struct stat st {};
        ASSERT_EQ(::stat((copy / "demo.ini").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0646u) << what << ": the .ini's permissions";
        // Unlike the two files above, this one was not in the copy beforehand, so it covers the
        // plain creation of a new file.
        EXPECT_EQ(ReadAll(copy / "images.arc"), ReadAll(w / "game" / "images.arc")) << what;
        EXPECT_FALSE(fs::exists(copy / "pipe")) << what;
        EXPECT_EQ(Leftovers(copy), std::vector<std::string>{}) << what;
        // Both folders are searched, as a temporary could be left beside the link or beside the
        // file it leads to.
        EXPECT_EQ(Leftovers(elsewhere), std::vector<std::string>{}) << what;

        // A copy whose parent folder is missing is refused, naming it.
        EXPECT_EQ(RunCommand(As(user, w, "scitext import game texts.po " + Q(w / "nod" / "copy")),
                             nullptr, &err),
                  1)
            << what;
        EXPECT_NE(err.find("the folder " + (w / "nod").string() + " does not exist"),
                  std::string::npos)
            << err;
        // The refused import must not have made the parent folder either.
        EXPECT_FALSE(fs::exists(w / "nod")) << what;
    }
}

}  // namespace
