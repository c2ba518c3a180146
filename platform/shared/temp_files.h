#pragma once
// The engine's temporary files: every atomic write goes through one, named so
// that a later run can tell it from the game's own files and from another
// running engine's: ".vomarin-<process id>-<count>.tmp". The name is short
// whatever the file it replaces, so it fits the file system wherever that
// file's own name does.
#include <sys/types.h>
#include <string>
#include <string_view>

// A fresh temporary name for this process.
std::string EngineTempName();
// The process id in an engine temporary name; 0 when `name` is not one.
pid_t TempNameOwner(std::string_view name);
// Removes the engine temporaries in `folder` (and in its subfolders, `depth`
// levels down, links never followed) whose process no longer runs: what an
// engine killed in the middle of a write left behind. Gives how many it removed.
int RemoveStaleTemporaries(const std::string& folder, int depth = 3);
