// A player file read as text, on every system.
#include "platform/shared/player_files.h"

PlayerRead ReadPlayerText(const std::string& path, uint64_t limit, std::string& out,
                          std::string& why) {
    std::vector<uint8_t> bytes;
    PlayerRead r = ReadPlayerFile(path, limit, bytes, why);
    if (r == PlayerRead::Read) out.assign(bytes.begin(), bytes.end());
    return r;
}
