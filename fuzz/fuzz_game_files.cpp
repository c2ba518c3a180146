// The .ini reader and the game-folder rules: the TextFile line reader on any
// bytes, ResolveGameName on any name (it never leaves the game folder), and
// LocateGame on any GAME argument below a scratch tree.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/startup.h"
#include "fuzz/fuzz_support.h"
#include "platform/host.h"
#include "platform/shared/host_files.h"
#include "script/game_location.h"

namespace {

// A small game tree that all runs share: `one` holds a single .ini, `two` holds two whose
// extensions differ in case, and DATA/Save.DAT gives names a file in a subfolder to resolve to.
struct Tree {
    std::string base;
    Tree() {
        const auto& root = fuzz::Scratch().Path();
        base = fuzz::Scratch().Base();
        std::filesystem::create_directories(root / "DATA");
        std::filesystem::create_directories(root / "one");
        std::filesystem::create_directories(root / "two");
        const uint8_t line[] = {'a', '.', 'a', 'r', 'c', '\r', '\n'};
        for (const char* name :
             {"Game.ini", "DATA/Save.DAT", "one/only.ini", "two/a.ini", "two/b.INI"})
            fuzz::WriteBytes(root / name, line);
    }
};

// Looks for `..` as a whole path component: "a/../b" and "a/.." count, a file called "a..b" does
// not.
bool HasDotDot(const std::string& path) {
    return path.find("/../") != std::string::npos || path.ends_with("/..") ||
           path.rfind("../", 0) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Static, so the folders and files are made for the first input only.
    static Tree tree;
    FuzzedDataProvider in(data, size);
    // The order of these reads sets how an input is split: two strings of at most 600 and 300
    // bytes, then the rest as the .ini.
    std::string name = in.ConsumeRandomLengthString(600);
    std::string game = in.ConsumeRandomLengthString(300);
    std::vector<uint8_t> ini = in.ConsumeRemainingBytes<uint8_t>();

    if (std::optional<std::string> path = ResolveGameName(tree.base, name)) {
        fuzz::Check(path->rfind(tree.base, 0) == 0, "a resolved name stays in the game folder");
        fuzz::Check(!HasDotDot(*path), "a resolved name has no .. component");
        fuzz::Check(path->size() > tree.base.size(),
                    "a resolved name names something in the folder");
    }

    const auto iniPath = fuzz::Scratch().Path() / "fuzz.ini";
    fuzz::WriteBytes(iniPath, ini);
    TextFile file;
    if (file.Open(iniPath.string())) {
        size_t lines = 0;
        while (std::optional<std::string> line = file.NextLine()) {
            // The explicit length 3 keeps the NUL in the search set; built from the bare literal,
            // the string would end before it.
            fuzz::Check(line->find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
                        "a line stops at CR, LF or NUL");
            // NextLine moves past at least one byte each time, so the count is bounded: the four
            // bytes a, CR, LF, b give the three lines "a", "" and "b".
            fuzz::Check(++lines <= ini.size(), "no more lines than bytes");
        }
    } else {
        // Open also refuses more than kLargestIni bytes, so this check relies on inputs no longer
        // than that.
        fuzz::Check(ini.empty(), "a file with bytes opens");
    }

    std::string error;
    // A `..` could lead LocateGame out of the scratch tree, so such arguments are left out.
    if (game.find("..") == std::string::npos) {
        std::optional<GameLocation> where =
            LocateGame(tree.base + "vomarin", game.empty() ? "" : tree.base + game, error);
        if (where)
            fuzz::Check(where->baseDirectory.ends_with("/"), "the game folder ends in '/'");
        else
            fuzz::Check(!error.empty(), "a refused GAME says why");
    }
    // Here the fuzzed text is the program's path and no GAME is given.
    if (std::optional<GameLocation> beside = LocateGame(game, "", error))
        fuzz::Check(beside->iniPath.ends_with(".ini"), "the .ini beside the program has its name");
    return 0;
}
