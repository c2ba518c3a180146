/*
 * Puts a translation into a script archive by way of its source: the texts are found and replaced,
 * the entries disassembled with the replacements, and the project assembled again. ReportLines
 * turns the translation's reports into printable lines.
 */
#include "script/translated_archive.h"

#include "tools/lib/archive_project.h"
#include "tools/lib/archive_reader.h"
#include "tools/lib/flow_analysis.h"
#include "tools/lib/player_texts.h"

TranslatedArchive TranslateArchive(const std::vector<std::vector<uint8_t>>& stored,
                                   const std::vector<PoEntry>& entries, int codepage, int target,
                                   Fonts* fonts) {
    TranslatedArchive out;
    std::vector<std::vector<uint8_t>> loaded;
    for (const auto& e : stored) loaded.push_back(LoadedEntry(e));
    ArchiveFlow flow = AnalyseFlow(loaded);
    std::vector<PlayerText> texts = FindPlayerTexts(loaded, flow);
    TranslatedGame game;
    game.loaded = loaded;
    // The flow and the texts are handed over by address, so both locals must live until
    // ApplyTranslation returns.
    game.flow = &flow;
    game.texts = &texts;
    game.codepage = codepage;
    game.target = target;
    game.fonts = fonts;
    out.result = ApplyTranslation(entries, game);
    ProjectOptions project;
    project.codepage = codepage;
    // Points into the result, so the translation has to be applied before the disassembly. That
    // step starts from the stored entries, not the loaded ones used for the analysis.
    project.replacements = &out.result.replacements;
    DisassembledArchive disassembled = DisassembleArchive(stored, project);
    AssembledArchive built = AssembleProject(disassembled.files, codepage);
    out.entries = std::move(built.entries);
    out.errors = std::move(built.errors);
    return out;
}

std::vector<std::string> ReportLines(const TranslationResult& result, const std::string& poName,
                                     const std::string& program) {
    std::vector<std::string> lines;
    for (const TranslationReport& r : result.reports)
        lines.push_back(r.line
                            ? poName + ":" + std::to_string(r.line) + ": " + r.where + ": " + r.text
                            : program + ": " + r.where + ": " + r.text);
    return lines;
}
