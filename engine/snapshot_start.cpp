/*
 * Puts a saved machine state in place of a fresh start. StartFromSnapshot runs the usual Startup,
 * then RestoreSnapshotFile takes the file from bytes to a SnapshotParts image and from there into
 * the machine, each step running only when the one before succeeded. The reason for a failed
 * restore travels back in `error`, and RefuseSnapshot shows it.
 */
#include "engine/snapshot_start.h"

#include <cstdio>
#include <vector>

#include "app/player/engine_box.h"
#include "app/player/snapshot_problem_text.h"
#include "engine/engine.h"
#include "engine/startup.h"
#include "platform/win32_ids.h"
#include "vm/engine_texts.h"
#include "vm/machine.h"

// The box is the engine's own, in the player's language; the terminal's line in English.
void RefuseSnapshot(Machine& m, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "vomarin: the snapshot %s cannot be restored: %s\n", path.c_str(),
                 why.c_str());
    const UiLanguage l = App(m).uiLanguage;
    EngineBox(m, UiFormat(l, UiText::SnapshotCannotRestore, {path, SnapshotProblemText(l, why)}),
              win32::MB_OK | win32::MB_ICONERROR);
}

bool RestoreSnapshotFile(Machine& m, const SnapshotGame& id, const std::string& path,
                         std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadSnapshotFile(path, bytes, error)) return false;
    SnapshotParts image;
    // Deadlines are made relative to the game's clock, fast-forward's lead included.
    uint32_t now = m.platform.clock ? m.NowMs() : 0;
    // ReadSnapshot is not given the machine, only the time, the game's identity and the memory
    // limit, so a file it rejects leaves `m` as it was.
    if (!ReadSnapshot(bytes, now, &id, image, error, m.memory.Limit()) ||
        !ApplySnapshot(m, image, error))
        return false;
    if (m.platform.log)
        m.platform.log->Record("restore",
                               {{"file", path}, {"snapshot_t", int64_t(image.header.elapsedMs)}});
    return true;
}

bool StartFromSnapshot(Machine& m, const GameLocation& game, std::string_view note,
                       const std::string& path) {
    if (!Startup(m, game, note)) return false;
    std::string error;
    // The hash is taken from the machine, so Startup has to come first.
    if (RestoreSnapshotFile(m, SnapshotGame{game.baseName, ScriptArchiveHash(m)}, path, error))
        return true;
    RefuseSnapshot(m, path, error);
    return false;
}
