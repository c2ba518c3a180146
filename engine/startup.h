#pragma once
#include <memory>

#include "platform/host.h"
#include "script/game_location.h"
#include "vm/machine.h"

// Start-up of the process: the single-instance check, the game folder, the
// random seed, cleared variables, the .ini's first line as the script archive,
// its entry 0 as block 0 and task 0 started there. On failure the start-up box
// has been shown and the process ends with exit code 1.
// `note` (the code page chosen from the game's texts) is said once this copy
// knows it is the one that runs.
bool Startup(Machine& m, const GameLocation& game, std::string_view note = {});

// The .ini as the engine reads it: the whole file and a read position.
class TextFile : public DataBlock {
public:
    bool Open(const std::string& path);  // fails for a missing, empty or short file
    // The same from a file the host opened (null: missing). Larger than the
    // engine's text buffers can ever hold (kLargestIni) is refused too.
    bool Open(std::unique_ptr<ReadableFile> file);
    static constexpr uint64_t kLargestIni = 1u << 20;
    // The text up to the first CR, LF or NUL; none at the end of the file.
    std::optional<std::string> NextLine();

private:
    uint32_t position_ = 0;
};
