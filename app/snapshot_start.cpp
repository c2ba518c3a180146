/*
 * Restores a snapshot file into a machine, either right after start-up or while it is running.
 * Both entry points share Restore, which reads the file, decodes it into an image and applies that
 * image; a failure at any of these steps is reported through Refuse.
 */
#include "app/snapshot_start.h"

#include <cstdio>
#include <vector>

#include "app/snapshot.h"
#include "app/startup.h"
#include "platform/win32_ids.h"
#include "vm/engine_texts.h"
#include "vm/machine.h"

namespace {

// The box and the stderr line of a refused snapshot. The text is plain ASCII,
// the same bytes in every code page.
void Refuse(Machine& m, const std::string& path, const std::string& why) {
    std::fprintf(stderr, "vomarin: the snapshot %s cannot be restored: %s\n", path.c_str(),
                 why.c_str());
    m.ShowBox("Vomarin", "The snapshot " + path + " cannot be restored: " + why + ".",
              win32::MB_OK | win32::MB_ICONERROR, texts::kEngineCodepage);
}

bool Restore(Machine& m, const GameLocation& game, const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadSnapshotFile(path, bytes, error)) {
        Refuse(m, path, error);
        return false;
    }
    // The hash is taken from the machine's script archive, which is why StartFromSnapshot runs
    // Startup first.
    SnapshotGame id{game.baseName, ScriptArchiveHash(m)};
    SnapshotImage image;
    uint32_t now = m.platform.clock ? m.platform.clock->NowMs() : 0;
    // ApplySnapshot runs only after ReadSnapshot has succeeded, and whichever fails leaves its
    // reason in error.
    if (!ReadSnapshot(bytes, now, &id, image, error) || !ApplySnapshot(m, image, error)) {
        Refuse(m, path, error);
        return false;
    }
    if (m.platform.log)
        m.platform.log->Record("restore",
                               {{"file", path}, {"snapshot_t", int64_t(image.header.elapsedMs)}});
    return true;
}

}  // namespace

bool StartFromSnapshot(Machine& m, const GameLocation& game, std::string_view note,
                       const std::string& path) {
    // When Startup fails, Restore is skipped, so no message about the snapshot follows.
    return Startup(m, game, note) && Restore(m, game, path);
}

bool RestoreRunning(Machine& m, const GameLocation& game, const std::string& path) {
    return Restore(m, game, path);
}
