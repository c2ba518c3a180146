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
    CodepageEvidence evidence;
    std::vector<std::string> texts;
    for (uint32_t i = 0; i + 1 < archive.OffsetCount(); ++i) {
        std::unique_ptr<PackedBlock> block = archive.LoadEntry(i);
        if (!block) continue;
        texts.clear();
        CollectInlineTexts(block->bytes, texts);
        for (const std::string& t : texts) WeighText(t, evidence);
    }
    int codepage = ChooseCodepage(evidence);
    if (evidence.gbk == 0 && evidence.shiftJis < kLeastKanaForShiftJis) {
        note = "code page 936 (Chinese, GBK), the default: the texts of " + archiveName +
               " do not tell; --codepage 932 for a Japanese game";
        return codepage;
    }
    note = "code page " + std::to_string(codepage) +
           (codepage == 932 ? " (Japanese, Shift-JIS)" : " (Chinese, GBK)") + " chosen from the " +
           std::to_string(evidence.texts) + " texts of " + archiveName + " (" +
           std::to_string(evidence.shiftJis) + " kana against " + std::to_string(evidence.gbk) +
           " GB2312 characters); --codepage " + (codepage == 932 ? "936" : "932") + " overrides it";
    return codepage;
}
