// The programs' one writer and reader of named files: what each kind of name
// becomes after a write, a failed write (a file size limit, the kernel's own
// refusal) and an abandoned one.
#include "platform/shared/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shared/input_bytes.h"

namespace fs = std::filesystem;

namespace {

class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run side by side out of each
        // other's folder. An id can come round again, so whatever an earlier process left under
        // the same name is cleared before the folder is made.
        dir_ = fs::temp_directory_path() / ("vomarin-output-file-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string P(const std::string& name) const { return (dir_ / name).string(); }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void Put(const fs::path& p, const std::string& text) {
        std::ofstream(p, std::ios::binary) << text;
    }
    // Hands over exactly the bytes of the string, without a terminator, so a test can compare the
    // file with the same text.
    static bool Write(const std::string& path, const std::string& text, std::string& error) {
        return WriteOutputFile(
            path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
    }
    // The writer's temporaries left in the folder.
    int Temporaries() const {
        // With position 0, rfind can match only at the start of the name, which makes this a
        // prefix test that adds 0 or 1. The iterator does not descend, so only entries directly in
        // dir_ count.
        int n = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(dir_))
            n += e.path().filename().string().rfind(".vomarin-", 0) == 0;
        return n;
    }

    fs::path dir_;
};

TEST_F(OutputFileTest, EachKindOfNameKeepsWhatItIs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // what `out` is before the write
        const char* written;                        // the file that gets the bytes
        fs::file_type after;                        // what `out` is afterwards
    };
    const Case cases[] = {
        {"a new file", [](const fs::path&) {}, "out", fs::file_type::regular},
        {"a regular file", [](const fs::path& d) { Put(d / "out", "old contents"); }, "out",
         fs::file_type::regular},
        {"a link",
         [](const fs::path& d) {
             // The link's text is relative, so it resolves against the folder the link is in and
             // not against the working directory of the test process.
             Put(d / "target", "old");
             fs::create_symlink("target", d / "out");
         },
         "target", fs::file_type::symlink},
        {"a chain of links",
         [](const fs::path& d) {
             Put(d / "target", "old");
             // The chain mixes both kinds of link: `out` points to `middle` by a relative name,
             // `middle` to `target` by an absolute one. A link may be made before the name it
             // points to exists.
             fs::create_symlink("middle", d / "out");
             fs::create_symlink(d / "target", d / "middle");
         },
         "target", fs::file_type::symlink},
        {"a dangling link", [](const fs::path& d) { fs::create_symlink("target", d / "out"); },
         "target", fs::file_type::symlink},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty folder; otherwise create_symlink would throw on the `out`
        // left by the case before.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        c.make(dir_);
        std::string error;
        ASSERT_TRUE(Write(P("out"), "new", error)) << c.name << ": " << error;
        EXPECT_EQ(Read(dir_ / c.written), "new") << c.name;
        // symlink_status does not follow links, so a link that had been replaced by a regular file
        // would show here, even though reading through either gives "new".
        EXPECT_EQ(fs::symlink_status(dir_ / "out").type(), c.after) << c.name;
        EXPECT_EQ(Temporaries(), 0) << c.name;
    }
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsPermissions) {
    Put(dir_ / "out", "old");
    // A mode that tells the cases apart: with a umask of 022 a newly created file would get 0644,
    // and mkstemp gives 0600, so 0640 afterwards was carried over from the old file.
    ASSERT_EQ(::chmod(P("out").c_str(), 0640), 0);
    std::string error;
    ASSERT_TRUE(Write(P("out"), "new", error)) << error;
    struct stat st {};
    ASSERT_EQ(::stat(P("out").c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds and keeps the permissions with the
    // set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(OutputFileTest, RefusalsNameWhyAndCreateNothing) {
    fs::create_directory(dir_ / "folder");
    fs::create_symlink("folder", dir_ / "to-folder");
    // A link to itself can never be resolved: the kernel gives up with an error instead of finding
    // a file or a missing name.
    fs::create_symlink("loop", dir_ / "loop");
    Put(dir_ / "file", "x");
    struct Case {
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {P("folder"), "it is a folder"},
        {P("to-folder"), "it is a folder"},
        {P("nod/out"), "the folder " + P("nod") + " does not exist"},
        {P("file/out"), P("file") + " is not a folder"},
        {P("loop"), "cannot write " + P("loop") + ": "},
        {"", "empty name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Write(c.path, "new", error)) << c.path;
        // The expected words need only occur somewhere in the message, so the row for `loop` fixes
        // the start of the message and leaves the reason after the colon open.
        EXPECT_NE(error.find(c.says), std::string::npos) << c.path << ": " << error;
    }
    // Checked once after all the rows: the missing parent was not made on the way, the file used
    // as a folder kept its byte, and no refusal left a temporary behind.
    EXPECT_FALSE(fs::exists(dir_ / "nod"));
    EXPECT_EQ(Read(dir_ / "file"), "x");
    EXPECT_EQ(Temporaries(), 0);
}

TEST_F(OutputFileTest, AFailedOrAbandonedWriteLeavesThePreviousFile) {
    Put(dir_ / "out", "previous");
    {
        // The inner scope ends the writer's life without a Commit, so its destructor has to remove
        // the temporary.
        OutputFile out;
        std::string error;
        ASSERT_TRUE(out.Open(P("out"), error)) << error;
        out.Write(std::string_view("half"));
        // While the writer is open its bytes are in a separate file in the same folder, which is
        // why `out` can still hold "previous" afterwards.
        EXPECT_EQ(Temporaries(), 1);
    }  // never committed
    EXPECT_EQ(Read(dir_ / "out"), "previous");
    EXPECT_EQ(Temporaries(), 0);

    // A full disk, as the kernel reports it to a process over its file size limit.
    struct rlimit old {};
    // The limit holds for the whole process, so the old one is kept to be put back before the
    // checks and the tests that follow.
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write fail with an error that the writer can report.
    auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit goes down. The hard limit stays as it was, so the process may raise the
    // soft one again without privileges.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    // The text has 24 bytes against a limit of 4. The result is only stored here and checked once
    // limit and handler are restored, so that failure reports are not written under the limit.
    const bool wrote = Write(P("out"), "far more than four bytes", error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(wrote);
    EXPECT_NE(error.find("cannot write " + P("out")), std::string::npos) << error;
    EXPECT_EQ(Read(dir_ / "out"), "previous");
    EXPECT_EQ(Temporaries(), 0);
}

TEST_F(OutputFileTest, DescriptorNamesAreWrittenThroughTheDescriptor) {
    // A pipe named by its descriptor: written in place.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::string error;
    OutputFile out;
    ASSERT_TRUE(out.Open("/dev/fd/" + std::to_string(pipeFds[1]), error)) << error;
    EXPECT_TRUE(out.Direct());
    // These 16 bytes fit in the pipe's buffer, so the write returns although nobody reads until
    // after the commit.
    out.Write(std::string_view("through the pipe"));
    ASSERT_TRUE(out.Commit(error)) << error;
    ::close(pipeFds[1]);
    char buffer[64] = {};
    EXPECT_EQ(std::string(buffer, size_t(::read(pipeFds[0], buffer, sizeof buffer))),
              "through the pipe");
    ::close(pipeFds[0]);

    // A file opened for appending (as `>>` opens it) keeps what it held.
    Put(dir_ / "log", "before;");
    // With O_APPEND each write goes to the end of the file. "before;" survives only if the writer
    // neither truncates the file nor puts a new one in its place.
    int append = ::open(P("log").c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(append, 0);
    ASSERT_TRUE(Write("/proc/self/fd/" + std::to_string(append), "after", error)) << error;
    ::close(append);
    EXPECT_EQ(Read(dir_ / "log"), "before;after");

    // A FIFO of the test's own: written in place, still a FIFO.
    ASSERT_EQ(::mkfifo(P("fifo").c_str(), 0600), 0);
    // The reader must be there first: opening a FIFO for writing waits for one, or fails if it is
    // non-blocking. O_NONBLOCK lets this open return at once with no writer yet.
    int reader = ::open(P("fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(Write(P("fifo"), "into the fifo", error)) << error;
    EXPECT_EQ(std::string(buffer, size_t(::read(reader, buffer, sizeof buffer))), "into the fifo");
    ::close(reader);
    EXPECT_EQ(fs::symlink_status(dir_ / "fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(Temporaries(), 0);
}

TEST_F(OutputFileTest, OutputFoldersAreMadeOneLevelDeep) {
    std::string error;
    EXPECT_TRUE(MakeOutputFolder(P("new"), error)) << error;
    EXPECT_TRUE(fs::is_directory(dir_ / "new"));
    EXPECT_TRUE(MakeOutputFolder(P("new"), error)) << error;  // already there
    EXPECT_FALSE(MakeOutputFolder(P("nod/new"), error));
    EXPECT_NE(error.find("the folder " + P("nod") + " does not exist"), std::string::npos) << error;
    Put(dir_ / "file", "x");
    // The name is taken by a regular file, which unlike an existing folder does not count as
    // success.
    EXPECT_FALSE(MakeOutputFolder(P("file"), error));
    EXPECT_FALSE(MakeOutputFolder("-", error));
}

TEST_F(OutputFileTest, InputsAreReadWholeOrRefused) {
    Put(dir_ / "in", "some bytes");
    std::string error;
    std::optional<std::vector<uint8_t>> bytes = ReadInputBytes(P("in"), error);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "some bytes");
    // The last argument is a limit in bytes: the file has 10, so the read is refused and the first
    // 4 are not returned.
    EXPECT_FALSE(ReadInputBytes(P("in"), error, 4));
    EXPECT_NE(error.find("larger than 4 bytes"), std::string::npos) << error;
    EXPECT_FALSE(ReadInputBytes(dir_.string(), error));
    EXPECT_NE(error.find("it is a folder"), std::string::npos) << error;
    EXPECT_FALSE(ReadInputBytes(P("missing"), error));
    EXPECT_NE(error.find("cannot read " + P("missing")), std::string::npos) << error;
    // A pipe read to its end, past what one read gives.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    // More than the 65536 bytes a Linux pipe holds by default, so one write cannot finish before
    // somebody reads. That is why a child process writes while this one reads.
    const std::string text(100000, 'p');
    pid_t child = ::fork();
    // The child leaves through _exit, so it neither runs the remaining tests nor flushes output
    // buffers copied from the parent.
    if (child == 0) {
        ::close(pipeFds[0]);
        ssize_t n = ::write(pipeFds[1], text.data(), text.size());
        ::_exit(n == ssize_t(text.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    // The parent's own write end has to be closed before this call: a pipe reports its end only
    // when no write end is open, and the read would otherwise wait forever.
    bytes = ReadInputBytes("/dev/fd/" + std::to_string(pipeFds[0]), error);
    ::close(pipeFds[0]);
    // The child is waited for before the ASSERT below, which could leave the test early and the
    // child unreaped.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(bytes) << error;
    EXPECT_EQ(bytes->size(), text.size());
}

}  // namespace
