/*
 * Runs the archive tool in-process through RunSciarc and checks its exit code, its two output
 * streams and the files it leaves. The fixture gives a test its own folder and three entries
 * chosen to pack differently: noise, a long run and a short text. Archives the tool writes are
 * read back through the engine's Archive class or compared byte for byte, so the tool is held to
 * what the engine can load. One test at the end calls BuildArchive directly to pin the file
 * layout.
 */
#include "tools/lib/sciarc_main.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shared/host_files.h"
#include "tools/lib/archive_writer.h"
#include "vm/archive.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

class SciarcTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name keep tests that run at the same time in separate
        // processes out of each other's folders.
        dir_ = fs::temp_directory_path() /
               ("vomarin-sciarc-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Takes the arguments without a program name and returns the exit code. Both streams are
    // emptied first, so out_ and err_ hold the output of the latest call only.
    int Sciarc(std::vector<std::string> args) {
        out_.str({});
        err_.str({});
        return RunSciarc(args, out_, err_);
    }
    std::string P(const std::string& name) { return (dir_ / name).string(); }
    void Write(const std::string& name, const Bytes& bytes) {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the tool opens it.
        std::ofstream(P(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    Bytes Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Three entries: random bytes, a long run, a small text.
    std::vector<Bytes> Entries() {
        // The fixed seed makes each call return the same bytes. Tests rely on this when they write
        // the entries once and call Entries() again for the expected values.
        std::mt19937 rng(7);
        Bytes random(3000);
        for (uint8_t& b : random) b = uint8_t(rng());
        std::string text = "a script that says hello, hello, hello, hello again";
        return {random, Bytes(5000, 0x20), Bytes(text.begin(), text.end())};
    }
    // Writes the entries as in0, in1 and in2 and returns their full paths in entry order, ready to
    // append to a create command.
    std::vector<std::string> WriteEntries() {
        std::vector<std::string> names;
        auto entries = Entries();
        for (size_t i = 0; i < entries.size(); ++i) {
            names.push_back(P("in" + std::to_string(i)));
            Write("in" + std::to_string(i), entries[i]);
        }
        return names;
    }

    fs::path dir_;
    std::ostringstream out_, err_;
};

TEST_F(SciarcTest, CreateWritesTheEntriesInOrder) {
    auto names = WriteEntries();
    std::vector<std::string> args{"create", P("a.arc")};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_EQ(Sciarc(args), 0) << err_.str();
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(P("a.arc"))));
    auto entries = Entries();
    // The table has one offset more than there are entries, because the last one marks where the
    // final entry ends. Three entries give four offsets.
    ASSERT_EQ(a.OffsetCount(), entries.size() + 1);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        auto block = a.LoadEntry(i);
        ASSERT_TRUE(block) << i;
        EXPECT_EQ(block->bytes, entries[i]) << i;
    }
}

TEST_F(SciarcTest, PackedArchiveLoadsTheSameBytesAndIsSmaller) {
    auto names = WriteEntries();
    std::vector<std::string> plain{"create", P("plain.arc")},
        packed{"create", "--pack", P("packed.arc")};
    plain.insert(plain.end(), names.begin(), names.end());
    packed.insert(packed.end(), names.begin(), names.end());
    ASSERT_EQ(Sciarc(plain), 0);
    ASSERT_EQ(Sciarc(packed), 0);
    // The plain file is 16 bytes of offsets plus 3000, 5000 and 51 bytes of entries, 8067 in all,
    // so the packed one must stay below 4033. The noise still takes 3000 of that, which leaves
    // about 1000 bytes for the run and the text.
    EXPECT_LT(fs::file_size(P("packed.arc")), fs::file_size(P("plain.arc")) / 2);
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(P("packed.arc"))));
    auto entries = Entries();
    for (uint32_t i = 0; i < entries.size(); ++i) EXPECT_EQ(a.LoadEntry(i)->bytes, entries[i]) << i;
}

TEST_F(SciarcTest, ListShowsEveryEntry) {
    auto names = WriteEntries();
    std::vector<std::string> args{"create", "--pack", P("a.arc")};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_EQ(Sciarc(args), 0);
    ASSERT_EQ(Sciarc({"list", P("a.arc")}), 0) << err_.str();
    std::istringstream lines(out_.str());
    std::string header;
    std::getline(lines, header);
    // The random entry is kept stored, the run and the text are packed.
    const char* kinds[] = {"stored", "packed", "packed"};
    auto entries = Entries();
    Archive a;
    ASSERT_TRUE(a.Open(OpenFileForReading(P("a.arc"))));
    for (uint32_t i = 0; i < 3; ++i) {
        // If the listing ends too early, the reads leave these values alone, and 99 cannot pass
        // for an index.
        uint32_t index = 99, offset = 0, unpacked = 0;
        int64_t size = 0;
        std::string kind;
        lines >> index >> offset >> size >> kind >> unpacked;
        EXPECT_EQ(index, i);
        EXPECT_EQ(offset, a.Offset(i)) << i;
        EXPECT_EQ(size, a.EntrySize(i)) << i;
        EXPECT_EQ(kind, kinds[i]) << i;
        // A stored entry shows its own length here, 3000 for the noise.
        EXPECT_EQ(unpacked, entries[i].size()) << i;
    }
}

TEST_F(SciarcTest, ExtractedEntriesRebuildTheArchive) {
    auto names = WriteEntries();
    std::vector<std::string> args{"create", "--pack", P("a.arc")};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_EQ(Sciarc(args), 0);
    ASSERT_EQ(Sciarc({"extract", P("a.arc"), P("out")}), 0) << err_.str();
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(P("out"))) files.push_back(e.path().string());
    // directory_iterator promises no order, and the order of the arguments becomes the order of
    // the entries. The file names carry four-digit numbers, so sorting them as text restores it.
    std::sort(files.begin(), files.end());  // as a shell glob orders them
    ASSERT_EQ(files.size(), 3u);
    std::vector<std::string> rebuild{"create", P("b.arc")};
    rebuild.insert(rebuild.end(), files.begin(), files.end());
    ASSERT_EQ(Sciarc(rebuild), 0);
    // Without --unpack the entries are extracted in the form they have in the archive, so a create
    // without --pack puts the same bytes back.
    EXPECT_EQ(Read(P("b.arc")), Read(P("a.arc")));
    // Packing again keeps entries that are already packed.
    rebuild[1] = "--pack";
    // The option has just replaced the old archive name in slot 1, so the new name goes in after
    // it and before the entry files.
    rebuild.insert(rebuild.begin() + 2, P("c.arc"));
    ASSERT_EQ(Sciarc(rebuild), 0);
    EXPECT_EQ(Read(P("c.arc")), Read(P("a.arc")));
}

TEST_F(SciarcTest, ExtractUnpackGivesTheOriginalFiles) {
    auto names = WriteEntries();
    std::vector<std::string> args{"create", "--pack", P("a.arc")};
    args.insert(args.end(), names.begin(), names.end());
    ASSERT_EQ(Sciarc(args), 0);
    ASSERT_EQ(Sciarc({"extract", "--unpack", P("a.arc"), P("out")}), 0) << err_.str();
    auto entries = Entries();
    EXPECT_EQ(Read(P("out/0000.bin")), entries[0]);
    EXPECT_EQ(Read(P("out/0001.bin")), entries[1]);
    EXPECT_EQ(Read(P("out/0002.bin")), entries[2]);
}

TEST_F(SciarcTest, DamagedArchivesAreReported) {
    // Entry 1 runs past the end of the file.
    Write("bad.arc", {12, 0, 0, 0, 13, 0, 0, 0, 99, 0, 0, 0, 'x'});
    EXPECT_EQ(Sciarc({"list", P("bad.arc")}), 1);
    EXPECT_NE(out_.str().find("1 13 86 damaged"), std::string::npos) << out_.str();
    EXPECT_NE(err_.str().find("entry 1"), std::string::npos);
    // Extraction returns 1 for the damaged entry but still writes the intact one before it.
    EXPECT_EQ(Sciarc({"extract", P("bad.arc"), P("out")}), 1);
    EXPECT_EQ(Read(P("out/0000.bin")), Bytes{'x'});
    // The first offset doubles as the size of the table, and 6 is neither a multiple of four nor
    // inside this four-byte file.
    Write("notarc", {6, 0, 0, 0});
    EXPECT_EQ(Sciarc({"list", P("notarc")}), 1);
}

TEST_F(SciarcTest, UsageErrors) {
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int code;
    };
    // Code 2 means that the command line itself is wrong, code 1 that it was understood but a file
    // could not be read.
    const std::vector<Row> rows = {
        {"no arguments", {}, 2},
        {"unknown command", {"pack", "x"}, 2},
        {"unknown option", {"create", "--fast", "x.arc"}, 2},
        {"create without a name", {"create"}, 2},
        {"list of two", {"list", "a", "b"}, 2},
        {"extract without a folder", {"extract", "a.arc"}, 2},
        {"missing entry file", {"create", "x.arc", "/nonexistent/entry"}, 1},
        {"missing archive", {"list", "/nonexistent/a.arc"}, 1},
    };
    for (const Row& r : rows) EXPECT_EQ(Sciarc(r.args), r.code) << r.name;
}

TEST_F(SciarcTest, HelpDescribesEveryCommandAndOption) {
    ASSERT_EQ(Sciarc({"--help"}), 0);
    for (const char* word : {"create", "list", "extract", "--pack", "--unpack", "--help"})
        EXPECT_NE(out_.str().find(word), std::string::npos) << word;
}

TEST(ArchiveWriter, OffsetsFrameTheEntries) {
    // Four offsets take 16 bytes, so the first entry starts at 16 and ends at 18. The empty entry
    // repeats 18, and the last offset, 19, is the size of the file. With no entries, only the
    // closing offset is left, and it holds 4.
    auto bytes = BuildArchive({{1, 2}, {}, {3}});
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (Bytes{16, 0, 0, 0, 18, 0, 0, 0, 18, 0, 0, 0, 19, 0, 0, 0, 1, 2, 3}));
    EXPECT_EQ(*BuildArchive({}), (Bytes{4, 0, 0, 0}));
}

}  // namespace
