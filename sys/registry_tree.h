#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The registry below HKEY_CURRENT_USER as the engine sees it: keys that hold
// values and subkeys, found by '\'-separated paths whose names compare without
// regard to ASCII case.

// One value of a settings key: the bytes exactly as they were written, and the
// registry type they were written with.
struct SettingsValue {
    std::string name;  // as first written; compared case-insensitively
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// One key: its name as first written, its values and subkeys, each kept sorted
// by their ASCII-folded names so files and enumerations come out the same on
// every run.
struct SettingsKey {
    std::string name;
    std::vector<SettingsValue> values;
    std::vector<SettingsKey> subkeys;
};

// The registry's own limits, kept by the store and by the file: no key below
// HKEY_CURRENT_USER deeper than 512 levels, no key name longer than 255 bytes,
// no value name longer than 16383. A file that breaks one is damaged (it would
// otherwise cost the engine without bound to copy, write and free).
constexpr size_t kDeepestKey = 512;
constexpr size_t kLongestKeyName = 255;
constexpr size_t kLongestValueName = 16383;

// Registry names compare without regard to ASCII case only: the bytes of a
// double-byte character must never be folded. <0, 0 or >0 as strcmp.
int CompareRegistryNames(std::string_view a, std::string_view b);

// Splits a key path on '\'. The empty path is HKEY_CURRENT_USER itself; one
// trailing '\' is allowed (the engine's base key ends in one). An empty
// component anywhere else makes the path invalid, as does a path deeper than
// the registry allows or a name longer than `longestName`.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts,
                  size_t longestName = kLongestKeyName);

// Where `name` is or would go in a sorted list of keys or values.
template <typename T>
auto LowerBoundNamed(std::vector<T>& items, std::string_view name) {
    return std::lower_bound(
        items.begin(), items.end(), name,
        [](const T& item, std::string_view n) { return CompareRegistryNames(item.name, n) < 0; });
}

template <typename T>
T* FindNamed(std::vector<T>& items, std::string_view name) {
    auto it = LowerBoundNamed(items, name);
    return (it != items.end() && CompareRegistryNames(it->name, name) == 0) ? &*it : nullptr;
}

// The key at `parts` below `root`, or null.
SettingsKey* FindKey(SettingsKey& root, const std::vector<std::string_view>& parts);
// The key at `parts`, made with the keys missing on the way (`created` is set
// when one was).
SettingsKey& CreateKeyPath(SettingsKey& root, const std::vector<std::string_view>& parts,
                           bool& created);
// Stores a value; true when the value changed.
bool PutValue(SettingsKey& key, std::string_view name, uint32_t type, std::vector<uint8_t> data);
