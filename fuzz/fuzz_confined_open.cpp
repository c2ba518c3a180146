// Opening game files below their folder: for any name, read or write, by the
// kernel's rules or by the walk, what opens is a file or folder inside the
// game folder, never the file beside it, whatever links the folder holds.
#include <fcntl.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "fuzz/fuzz_support.h"
#include "platform/shared/confined_files.h"

namespace {

namespace fs = std::filesystem;

using FileId = std::pair<dev_t, ino_t>;

// Device and inode number together identify a file whatever path or link led to it, so a
// descriptor reached through a link compares equal to the real file behind it.
FileId IdOf(int fd) {
    struct stat st {};
    fuzz::Check(::fstat(fd, &st) == 0, "an open file can be looked at");
    return {st.st_dev, st.st_ino};
}

// <scratch>/secret (outside) and <scratch>/game/ with links of every kind.
struct Tree {
    // Descriptor of the game folder that both lookups of a run start from; the tree is static, so
    // it stays open between inputs.
    UniqueFd game;
    std::set<FileId> inside;
    Tree() {
        const fs::path root = fuzz::Scratch().Path();
        const fs::path g = root / "game";
        fs::create_directories(g / "sub" / "deeper");
        const uint8_t bytes[] = {'x'};
        fuzz::WriteBytes(root / "secret", bytes);
        fuzz::WriteBytes(g / "a.dat", bytes);
        fuzz::WriteBytes(g / "sub" / "b.dat", bytes);
        fuzz::WriteBytes(g / "sub" / "deeper" / "c.dat", bytes);
        // A relative target counts from the folder that holds the link. From game/sub,
        // "../../secret" climbs to the scratch folder and names the file outside, while "../.."
        // from game/sub/deeper ends at game itself and stays inside; chain1 gets there through two
        // more links.
        const std::pair<const char*, std::string> links[] = {
            {"up", ".."},
            {"h", "../.."},
            {"abs", (root / "secret").string()},
            {"absin", (g / "a.dat").string()},
            {"in", "sub/b.dat"},
            {"subl", "sub"},
            {"loop", "loop"},
            {"sub/back", "../a.dat"},
            {"sub/out", "../../secret"},
            {"sub/deeper/top", "../.."},
            {"sub/deeper/esc", "../../../secret"},
            {"chain1", "chain2"},
            {"chain2", "sub/deeper/top"},
        };
        for (const auto& [link, target] : links) {
            std::error_code ec;
            fs::create_symlink(target, g / link, ec);
        }
        game = OpenFolder(g.string());
        // The real files and folders only. Links need no entry, because stat follows them, and
        // secret is left out so that opening it fails the check.
        for (const fs::path& p : {g, g / "sub", g / "sub" / "deeper", g / "a.dat",
                                  g / "sub" / "b.dat", g / "sub" / "deeper" / "c.dat"}) {
            struct stat st {};
            ::stat(p.c_str(), &st);
            inside.insert({st.st_dev, st.st_ino});
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Tree tree;
    FuzzedDataProvider in(data, size);
    // The flag is taken from the last input byte and the name from the front: "a.dat" followed by
    // a byte 1 looks up a.dat by the walk.
    const bool walk = in.ConsumeBool();
    std::string name = in.ConsumeRemainingBytesAsString();
    // A C path ends at its first NUL, so the name is cut there.
    if (name.find('\0') != std::string::npos) name.resize(name.find('\0'));
    ForceResolveWalk(walk);
    OpenResult read = OpenRegularFileBeneath(tree.game.Get(), name);
    if (read.fd)
        fuzz::Check(tree.inside.count(IdOf(read.fd.Get())) == 1, "a read opens a file inside");
    else
        fuzz::Check(read.refusal != Refusal::None, "a refused read says why");
    WriteTarget write = ResolveWriteTarget(tree.game.Get(), name);
    if (write.folder) {
        fuzz::Check(tree.inside.count(IdOf(write.folder.Get())) == 1,
                    "a write goes into a folder inside");
        // The caller gets a folder and a name to use in it; a slash, "." or ".." in that name
        // would lead out of the folder just checked.
        fuzz::Check(!write.name.empty() && write.name.find('/') == std::string::npos &&
                        write.name != "." && write.name != "..",
                    "a write names one entry of that folder");
    }
    ForceResolveWalk(false);
    return 0;
}
