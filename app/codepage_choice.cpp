/*
 * Finds the script archive named on the first line of the .ini, unpacks its entries and lets
 * ChooseArchiveCodepage judge their bytes; 936 is returned early when either file cannot be
 * opened.
 */
#include "app/codepage_choice.h"

#include <vector>

#include "engine/startup.h"
#include "vm/archive.h"
#include "vm/codepage_detection.h"

int DetectGameCodepage(const GameLocation& game, Host& host, std::string& note) {
    note.clear();
    TextFile ini;
    if (!ini.Open(host.ReadFile(game.iniPath, game.baseName + ".ini"))) return 936;
    std::string archiveName = ini.NextLine().value_or("");
    std::optional<std::string> path = host.ResolveName(game.baseDirectory, archiveName);
    Archive archive;
    if (!path || !archive.Open(host.ReadFile(*path, archiveName))) return 936;
    std::vector<std::vector<uint8_t>> blocks;
    for (uint32_t i = 0; i + 1 < archive.OffsetCount(); ++i) {
        std::unique_ptr<PackedBlock> block = archive.LoadEntry(i);
        // An entry that does not load leaves an empty block, so block positions still match entry
        // numbers.
        blocks.push_back(block ? std::move(block->bytes) : std::vector<uint8_t>{});
    }
    return ChooseArchiveCodepage(blocks, archiveName, note);
}
