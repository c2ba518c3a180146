/*
 * Derives a game's identity from its .ini name and its script archive. IdentifyGame follows the
 * .ini's first line to the archive, hashes entry 0 for the id and then the whole file for
 * archiveHash. A step that fails before the id is made returns what was filled in so far.
 */
#include "app/game_identity.h"

#include <cstdio>
#include <vector>

#include "engine/startup.h"
#include "vm/archive.h"

namespace {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;

// Takes the running hash, so hashing chunk after chunk gives the same value as one pass over all
// the bytes.
uint64_t Fnv1a(uint64_t h, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001B3ull;
    }
    return h;
}

// The whole file's hash, as snapshots record the script archive.
uint64_t FileHash(ReadableFile& f) {
    uint64_t h = kFnvOffset;
    std::vector<uint8_t> chunk(1 << 16);
    for (uint64_t at = 0; at < f.Size();) {
        size_t n = size_t(std::min<uint64_t>(chunk.size(), f.Size() - at));
        // A failed read gives 0, the value archiveHash also has when no hash was taken.
        if (!f.ReadAt(at, std::span(chunk.data(), n))) return 0;
        h = Fnv1a(h, std::span(chunk.data(), n));
        at += n;
    }
    return h;
}

}  // namespace

std::string DataFolderComponent(std::string_view baseName) {
    std::string name(baseName.empty() ? std::string_view("vomarin") : baseName);
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    if (name == "." || name == "..") name = "_";
    return name;
}

std::string GameIdentityName(std::string_view baseName, std::span<const uint8_t> entry0) {
    const uint64_t h = Fnv1a(kFnvOffset, entry0);
    char digits[9];
    // A hash of 0x0123456789abcdef folds to 0x01234567 XOR 0x89abcdef, written "88888888"; zero
    // padding keeps the length at eight.
    std::snprintf(digits, sizeof digits, "%08x", unsigned(uint32_t(h >> 32) ^ uint32_t(h)));
    return DataFolderComponent(baseName) + "-" + digits;
}

GameIdentity IdentifyGame(const GameLocation& game, Host& host) {
    GameIdentity identity;
    identity.baseName = DataFolderComponent(game.baseName);
    TextFile ini;
    if (!ini.Open(host.ReadFile(game.iniPath, game.baseName + ".ini"))) return identity;
    identity.archiveName = ini.NextLine().value_or("");
    if (identity.archiveName.empty()) return identity;
    std::optional<std::string> path = host.ResolveName(game.baseDirectory, identity.archiveName);
    if (!path) return identity;
    Archive archive;
    if (!archive.Open(host.ReadFile(*path, identity.archiveName))) return identity;
    std::vector<uint8_t> entry0;
    if (!archive.ReadEntry(0, entry0)) return identity;
    identity.id = GameIdentityName(game.baseName, entry0);
    if (std::unique_ptr<ReadableFile> f = host.ReadFile(*path, identity.archiveName))
        identity.archiveHash = FileHash(*f);
    return identity;
}
