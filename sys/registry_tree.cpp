/*
 * Compares, finds and creates named entries in sorted lists. The binary search behind the lookups
 * needs the lists to be in the order of CompareRegistryNames, so new entries are inserted at the
 * place that search returns. The pointers and references returned lead into vectors and last only
 * until an insertion or removal moves the entries.
 */
#include "sys/registry_tree.h"

namespace {

unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

}  // namespace

// Folded bytes compare as unsigned, and a name goes before a longer one that starts with it: "Ab",
// "abc", "b".
int CompareRegistryNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts, size_t longestName) {
    parts.clear();
    if (path.empty()) return true;
    // "A\B\" gives A and B; a lone '\' becomes empty here and fails below.
    if (path.back() == '\\') path.remove_suffix(1);
    for (;;) {
        size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        if (part.empty()) return false;
        // The registry's own limits: no key is deeper, no key name longer.
        if (parts.size() == kDeepestKey || part.size() > longestName) return false;
        parts.push_back(part);
        if (cut == std::string_view::npos) return true;
        path.remove_prefix(cut + 1);
    }
}

SettingsKey* FindKey(SettingsKey& root, const std::vector<std::string_view>& parts) {
    SettingsKey* key = &root;
    for (std::string_view part : parts) {
        key = FindNamed(key->subkeys, part);
        if (key == nullptr) return nullptr;
    }
    return key;
}

SettingsKey& CreateKeyPath(SettingsKey& root, const std::vector<std::string_view>& parts,
                           bool& created) {
    SettingsKey* key = &root;
    for (std::string_view part : parts) {
        auto it = LowerBoundNamed(key->subkeys, part);
        if (it == key->subkeys.end() || CompareRegistryNames(it->name, part) != 0) {
            // it is already the sorted place, and insert returns where the new key now stands.
            it = key->subkeys.insert(it, SettingsKey{std::string(part), {}, {}});
            created = true;
        }
        key = &*it;
    }
    return *key;
}

bool PutValue(SettingsKey& key, std::string_view name, uint32_t type, std::vector<uint8_t> data) {
    auto it = LowerBoundNamed(key.values, name);
    if (it != key.values.end() && CompareRegistryNames(it->name, name) == 0) {
        // The same type and bytes count as no change, which lets the store skip a write.
        if (it->type == type && it->data == data) return false;
        it->type = type;  // the name keeps the case it was first written with
        it->data = std::move(data);
        return true;
    }
    key.values.insert(it, SettingsValue{std::string(name), type, std::move(data)});
    return true;
}
