// The tools as a preserver uses them on the demo: every picture and sound out
// as PNG and WAV and back into the same entries, archives taken apart by kind
// and put together again, and input of the wrong kind refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codec/png_rgba.h"
#include "tests/support/e2e.h"

namespace fs = std::filesystem;

namespace {

// The first folder holds the built archives, the second the PNG and WAV files the results are
// compared with. The tests only read from both; whatever they extract or create goes into a
// GameFolder of their own.
const fs::path kDemoBuilt = fs::path(VOMARIN_BUILD_DIR) / "demo";
const fs::path kDemoAssets = fs::path(VOMARIN_BUILD_DIR) / "demo-assets";
// The index is the entry number in the archive: kPictures[2], "street", is checked against
// 0002.tpw. A name out of order compares an entry with the wrong drawing.
const char* kPictures[] = {"title",   "park",  "street", "lake", "ending",
                           "buttons", "panel", "girl",   "boy"};  // images.arc order
const char* kSounds[] = {"chime", "voice"};                       // sounds.arc order

// Returns the tool's exit code. `args` goes into the command line as it stands, so every path in
// it has to pass through Q first. `err` is replaced on each call, so text of an earlier run never
// lingers in it.
int Tool(const std::string& tool, const std::string& args, std::string* err = nullptr) {
    std::string e;
    int code = RunCommand(ShellQuote(BuildPath(tool)) + " " + args, nullptr, &e);
    if (err) *err = e;
    return code;
}

std::string Q(const fs::path& p) {
    return ShellQuote(p.string());
}

// Entry(3, ".tpw") gives "0003.tpw", the name the extraction gives entry 3. With a four-character
// extension that takes 9 of the 16 bytes, terminator included.
std::string Entry(int i, const char* ext) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d%s", i, ext);
    return name;
}

TEST(AssetTools, ArchivesComeApartByKindAndBackTheSame) {
    GameFolder work("asset_tools_archives");
    ASSERT_TRUE(fs::exists(kDemoBuilt / "images.arc")) << "the demo is not built (target demo)";
    struct Case {
        const char* archive;
        const char* options;
        const char* firstName;  // what entry 0 is called
        const char* firstLine;  // its manifest line
    };
    // A packed entry keeps the name .tpw whatever it holds; with --unpack it is named after its
    // content, and its manifest line gains "pack". Without that word the rebuilt archive could not
    // be told to hold the entry packed, and the comparison at the end would fail.
    for (const Case& c : std::initializer_list<Case>{
             {"images.arc", "", "0000.tpw", "0000.tpw"},
             {"images.arc", "--unpack", "0000.bmp", "0000.bmp pack"},
             {"sounds.arc", "", "0000.snd", "0000.snd"},
             {"scripts.arc", "", "0000.tpw", "0000.tpw"},
             {"scripts.arc", "--unpack", "0000.sci", "0000.sci pack"},
         }) {
        // The options are part of the folder name, "images.arc" against "images.arc--unpack", so
        // two passes over one archive never mix their files.
        const fs::path dir = work.Path(std::string(c.archive) + c.options);
        std::string err;
        ASSERT_EQ(Tool("sciarc",
                       std::string("extract --by-kind ") + c.options + " " +
                           Q(kDemoBuilt / c.archive) + " " + Q(dir),
                       &err),
                  0)
            << err;
        EXPECT_TRUE(fs::exists(dir / c.firstName)) << c.archive << " " << c.options;
        std::string manifest = ReadAll(dir / "manifest.txt");
        // The newlines on both sides make this a whole-line match: "0000.tpw" is not satisfied by
        // "0000.tpw pack". It also means that entry 0 cannot be the manifest's first line.
        EXPECT_NE(manifest.find(std::string("\n") + c.firstLine + "\n"), std::string::npos)
            << manifest;
        // Both passes over the same archive use this path, so the second create runs with the
        // first one's result already there.
        const fs::path again = work.Path(std::string("again-") + c.archive);
        ASSERT_EQ(
            Tool("sciarc", "create --manifest " + Q(dir / "manifest.txt") + " " + Q(again), &err),
            0)
            << err;
        EXPECT_EQ(ReadAll(again), ReadAll(kDemoBuilt / c.archive)) << c.archive << " " << c.options;
    }
}

TEST(AssetTools, PicturesComeOutAsTheyWereDrawnAndGoBackIn) {
    GameFolder work("asset_tools_pictures");
    std::string err;
    ASSERT_EQ(
        Tool("sciarc",
             "extract --by-kind " + Q(kDemoBuilt / "images.arc") + " " + Q(work.Path("images")),
             &err),
        0)
        << err;
    for (int i = 0; i < int(std::size(kPictures)); ++i) {
        const std::string name = kPictures[i];
        const fs::path entry = work.Path("images") / Entry(i, ".tpw");
        const fs::path png = work.Path(name + ".png");
        ASSERT_EQ(Tool("sciimg", "-d " + Q(entry) + " " + Q(png), &err), 0) << name << err;
        // The very pixels (and alpha) the asset generator drew.
        RgbaPicture out, drawn;
        std::string error;
        ASSERT_TRUE(ReadPngRgba(png.string(), out, error)) << error;
        ASSERT_TRUE(ReadPngRgba((kDemoAssets / (name + ".png")).string(), drawn, error)) << error;
        // The sizes are checked apart from the pixels because 2x8 and 4x4 pictures have equally
        // long pixel data, which alone could compare equal.
        EXPECT_EQ(out.width, drawn.width) << name;
        EXPECT_EQ(out.height, drawn.height) << name;
        // Comparing inside EXPECT_TRUE keeps a failure to the short message instead of a print of
        // both pixel buffers.
        EXPECT_TRUE(out.rgba == drawn.rgba) << name << ": the pixels differ from the drawing";
        // And back: the same packed entry.
        const fs::path back = work.Path(name + ".bmp");
        ASSERT_EQ(Tool("sciimg", "--pack " + Q(png) + " -o " + Q(back), &err), 0) << err;
        // Compares packed bytes, not pixels: a packer that produced different but equally valid
        // data would fail here, although the picture still decodes correctly.
        EXPECT_EQ(ReadAll(back), ReadAll(entry)) << name;
    }
}

TEST(AssetTools, SoundsComeOutAsTheyWereMadeAndGoBackIn) {
    GameFolder work("asset_tools_sounds");
    std::string err;
    ASSERT_EQ(
        Tool("sciarc",
             "extract --by-kind " + Q(kDemoBuilt / "sounds.arc") + " " + Q(work.Path("sounds")),
             &err),
        0)
        << err;
    for (int i = 0; i < int(std::size(kSounds)); ++i) {
        const std::string name = kSounds[i];
        const fs::path entry = work.Path("sounds") / Entry(i, ".snd");
        const fs::path wav = work.Path(name + ".wav");
        ASSERT_EQ(Tool("scisnd", "-d " + Q(entry) + " " + Q(wav), &err), 0) << name << err;
        // The whole file has to match, so the WAV header counts as well as the samples.
        EXPECT_EQ(ReadAll(wav), ReadAll(kDemoAssets / (name + ".wav"))) << name;
        const fs::path back = work.Path(name + ".snd");
        ASSERT_EQ(Tool("scisnd", Q(wav) + " -o " + Q(back), &err), 0) << err;
        EXPECT_EQ(ReadAll(back), ReadAll(entry)) << name;
    }
}

TEST(AssetTools, InputOfTheWrongKindIsRefused) {
    GameFolder work("asset_tools_refusals");
    std::string err;
    ASSERT_EQ(
        Tool("sciarc",
             "extract --by-kind " + Q(kDemoBuilt / "images.arc") + " " + Q(work.Path("images")),
             &err),
        0);
    ASSERT_EQ(
        Tool("sciarc",
             "extract --by-kind " + Q(kDemoBuilt / "sounds.arc") + " " + Q(work.Path("sounds")),
             &err),
        0);
    // Unpacked here to get a bare script; the packed form of the same entry is extracted
    // separately below, so the table can offer both.
    ASSERT_EQ(Tool("sciarc",
                   "extract --by-kind --unpack " + Q(kDemoBuilt / "scripts.arc") + " " +
                       Q(work.Path("scripts")),
                   &err),
              0);
    const fs::path packedImage = work.Path("images") / "0000.tpw";
    const fs::path sound = work.Path("sounds") / "0000.snd";
    const fs::path script = work.Path("scripts") / "0000.sci";
    const fs::path packedScript = work.Path("packed.tpw");
    fs::copy_file(kDemoBuilt / "scripts.arc", work.Path("scripts.arc"));
    ASSERT_EQ(
        Tool("sciarc",
             "extract --by-kind " + Q(work.Path("scripts.arc")) + " " + Q(work.Path("ps")), &err),
        0);
    // Named .tpw just like the packed image, so the extension cannot tell the two apart and the
    // differing messages expected below must come from the content.
    fs::copy_file(work.Path("ps") / "0000.tpw", packedScript);
    work.WriteFile("not.po", "this is no PO file\n");
    // The explicit length keeps the three NUL bytes; built from the literal alone, the string
    // would end after its first byte.
    work.WriteFile("odd.arc", std::string("\x06\x00\x00\x00", 4));
    fs::create_directories(work.Path("noini"));
    // Shared by all cases and never created by the test itself. If one tool did write it, the
    // later cases would report it too.
    const fs::path out = work.Path("out.any");

    struct Case {
        std::string tool, args;
        const char* says;
    };
    // The same input can be refused for different reasons: with -d, sciasm names title.png as a
    // PNG picture, while without -d it takes the file as source and says it is not assembler
    // source.
    const Case cases[] = {
        {"sciasm", "-d " + Q(packedScript) + " -o " + Q(out), "unpack it first"},
        {"sciasm", "-d " + Q(packedImage) + " -o " + Q(out), "unpack it first"},
        {"sciasm", "-d " + Q(sound) + " -o " + Q(out), "is a sound entry, not a script"},
        {"sciasm", "-d " + Q(work.Path("odd.arc")) + " --project " + Q(out), "is not an archive"},
        {"sciasm", "-d " + Q(kDemoBuilt / "scripts.arc") + " -o " + Q(out), "is an archive"},
        {"sciasm", "-d " + Q(kDemoAssets / "title.png") + " -o " + Q(out), "is a PNG picture"},
        {"sciasm", Q(kDemoAssets / "title.png") + " -o " + Q(out), "not assembler source"},
        {"sciasm", Q(script) + " -o " + Q(out), "is a script (it holds NUL bytes), not assembler"},
        {"sciimg", "-d " + Q(kDemoAssets / "title.png") + " " + Q(out), "is a PNG picture"},
        {"scisnd", "-d " + Q(kDemoAssets / "chime.wav") + " " + Q(out), "is a WAV file"},
        {"scisnd", "-d " + Q(kDemoBuilt / "sounds.arc") + " " + Q(out), "is an archive"},
        {"sciarc", "manifest " + Q(work.Path("noini")) + " " + Q(out), "holds no .ini"},
        {"sciimg", "-d " + Q(sound) + " " + Q(out), "is a sound entry, not an image entry"},
        {"sciimg", "-d " + Q(script) + " " + Q(out), "is a script, not an image entry"},
        {"sciimg", "-d " + Q(packedScript) + " " + Q(out), "holding a script, not an image"},
        {"scisnd", "-d " + Q(packedImage) + " " + Q(out), "not a sound entry"},
        {"scisnd", "-d " + Q(script) + " " + Q(out), "is a script, not a sound entry"},
        {"scitext", "export " + Q(work.Path("noini")) + " " + Q(out), "no .ini"},
        {"scitext", "import " + Q(kDemoBuilt) + " " + Q(work.Path("not.po")) + " " + Q(out),
         "is not a PO file"},
    };
    // The checks are EXPECT, not ASSERT, so one tool that accepts bad input does not hide the
    // results of the cases after it.
    for (const Case& c : cases) {
        const std::string line = c.tool + " " + c.args;
        EXPECT_NE(Tool(c.tool, c.args, &err), 0) << line;
        EXPECT_NE(err.find(c.says), std::string::npos) << line << "\n" << err;
        // Exactly one newline means a refusal is a single complete line: a usage text or a second
        // message after it fails the case even when the expected words are present.
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << line << "\n" << err;
        EXPECT_FALSE(fs::exists(out)) << line << " wrote its output";
    }
}

}  // namespace
