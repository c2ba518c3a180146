#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

// The messages the player has seen in a game, each named by the script
// position of its ShowMessage (archive file, entry, offset) and the text the
// script gave (a subroutine that shows many texts from variables shows each
// at the same position). Kept as one line per message:
//   <archive>\t<entry>\t<offset>\t<text hash, 16 hex digits>
class SeenMessages {
public:
    static std::string Key(std::string_view archive, int entry, uint32_t offset,
                           std::string_view source);
    bool Contains(const std::string& key) const { return keys_.count(key) != 0; }
    // True when the message was not seen before.
    bool Add(const std::string& key);
    size_t Size() const { return keys_.size(); }
    bool Changed() const { return changed_; }

    // Lines that are not keys are skipped; a missing file is an empty set.
    void Parse(std::string_view text);
    std::string Serialize() const;
    // Adds the file's keys; false (`why`) when the file is refused (a
    // missing file adds none and is fine).
    bool Load(const std::string& path, std::string* why = nullptr);
    // Merges what is on disk, then replaces the file atomically, under the
    // file's lock; false (`why`) when it could not be written.
    bool Save(const std::string& path, std::string* why = nullptr);

private:
    std::unordered_set<std::string> keys_;
    bool changed_ = false;
};
