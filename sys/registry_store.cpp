/*
 * Keeps a tree of settings keys in memory and in step with one text file that other processes may
 * also change. Calls that read refresh the tree first and answer from it. Changes go through
 * Modify, which takes the file lock, refreshes, edits a copy and makes it the tree once the file
 * is replaced. unreadable_ carries the outcome of the last read to Modify, which refuses to write
 * while it is set. A path that does not split is refused before the lock is asked for.
 */
#include "sys/registry_store.h"

#include <cstring>

#include "platform/win32_ids.h"
#include "sys/registry_text.h"

// Forced, so the tree starts from the file's contents whatever counts as a change.
RegistryStore::RegistryStore(std::unique_ptr<LockedTextFile> file) : file_(std::move(file)) {
    Refresh(false, true);
}

// Leaves one of three states: the file's tree, an empty tree that may be written, or an empty tree
// with writes barred. An unchanged file keeps the state of the last read.
void RegistryStore::Refresh(bool underLock, bool always) {
    std::string text;
    switch (file_->ReadIfChanged(text, always)) {
        case LockedTextFile::Read::kUnchanged:
            return;
        case LockedTextFile::Read::kMissing:
            root_ = SettingsKey{};
            unreadable_ = false;
            return;
        case LockedTextFile::Read::kUnreadable:
            root_ = SettingsKey{};
            unreadable_ = true;
            return;
        case LockedTextFile::Read::kText:
            break;
    }
    // The parser fills its tree as it goes, so the keys of a file that fails halfway stay in
    // parsed and never reach root_.
    SettingsKey parsed;
    std::string error;
    if (ParseSettingsFile(text, parsed, error)) {
        root_ = std::move(parsed);
        unreadable_ = false;
        return;
    }
    // The game starts with no settings.
    root_ = SettingsKey{};
    switch (file_->SetAside(error, underLock)) {
        case LockedTextFile::Aside::kMoved:
            unreadable_ = false;
            return;
        case LockedTextFile::Aside::kKept:
            // The damaged file is still in place, and a write would replace it.
            unreadable_ = true;
            return;
        case LockedTextFile::Aside::kChanged:
            Refresh(false, true);
            return;
    }
}

long RegistryStore::Modify(const std::function<long(SettingsKey&, bool&)>& change) {
    // Stays the answer when the file cannot be read, since the lambda then returns before change
    // runs.
    long result = win32::ERROR_ACCESS_DENIED;
    bool locked = file_->WithLock([&] {
        // Read again under the lock, so that what another process wrote since the last read is in
        // the copy and is not lost.
        Refresh(true);
        if (unreadable_) return;
        SettingsKey next = root_;
        bool changed = false;
        result = change(next, changed);
        // An edit that failed or changed nothing is dropped with the copy, and the file is not
        // rewritten.
        if (result != win32::ERROR_SUCCESS || !changed) return;
        if (!file_->Replace(FormatSettingsFile(next))) {
            result = win32::ERROR_ACCESS_DENIED;
            return;
        }
        root_ = std::move(next);
    });
    return locked ? result : win32::ERROR_ACCESS_DENIED;
}

long RegistryStore::QueryValue(std::string_view keyPath, std::string_view name, uint32_t& type,
                               uint8_t* buffer, uint32_t capacity, uint32_t& size) {
    Refresh(false);
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    SettingsKey* key = FindKey(root_, parts);
    if (key == nullptr) return win32::ERROR_FILE_NOT_FOUND;
    SettingsValue* value = FindNamed(key->values, name);
    if (value == nullptr) return win32::ERROR_FILE_NOT_FOUND;
    // type and size are set before the capacity check: a 300-byte value and a 256-byte buffer give
    // ERROR_MORE_DATA with size 300 and the buffer untouched. A null buffer will do only for an
    // empty value.
    type = value->type;
    size = uint32_t(value->data.size());
    if (value->data.size() > capacity || (buffer == nullptr && size != 0))
        return win32::ERROR_MORE_DATA;
    if (size) std::memcpy(buffer, value->data.data(), size);
    return win32::ERROR_SUCCESS;
}

long RegistryStore::SetValue(std::string_view keyPath, std::string_view name, uint32_t type,
                             const uint8_t* data, uint32_t size) {
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    if (data == nullptr && size != 0) return win32::ERROR_ACCESS_DENIED;
    std::vector<uint8_t> bytes(data, data + size);
    // Missing keys on the way are made as well. Storing the same type and bytes in an existing key
    // leaves changed false, so nothing is written.
    return Modify([&](SettingsKey& root, bool& changed) {
        SettingsKey& key = CreateKeyPath(root, parts, changed);
        if (PutValue(key, name, type, std::move(bytes))) changed = true;
        return win32::ERROR_SUCCESS;
    });
}

bool RegistryStore::KeyExists(std::string_view keyPath) {
    Refresh(false);
    std::vector<std::string_view> parts;
    // The empty path finds the root, which exists even when the file does not.
    return SplitKeyPath(keyPath, parts) && FindKey(root_, parts) != nullptr;
}

long RegistryStore::CreateKey(std::string_view keyPath) {
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    return Modify([&](SettingsKey& root, bool& changed) {
        CreateKeyPath(root, parts, changed);
        return win32::ERROR_SUCCESS;
    });
}

long RegistryStore::DeleteKey(std::string_view keyPath) {
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    // parts.end() - 1 and parts.back() below need at least one part.
    if (parts.empty()) return win32::ERROR_ACCESS_DENIED;  // HKEY_CURRENT_USER itself
    return Modify([&](SettingsKey& root, bool& changed) {
        std::vector<std::string_view> parentParts(parts.begin(), parts.end() - 1);
        SettingsKey* parent = FindKey(root, parentParts);
        if (parent == nullptr) return win32::ERROR_FILE_NOT_FOUND;
        // erase needs a position, which FindNamed does not give. The position may be that of the
        // next larger name, hence the comparison.
        auto it = LowerBoundNamed(parent->subkeys, parts.back());
        if (it == parent->subkeys.end() || CompareRegistryNames(it->name, parts.back()) != 0)
            return win32::ERROR_FILE_NOT_FOUND;
        if (!it->subkeys.empty()) return win32::ERROR_ACCESS_DENIED;
        parent->subkeys.erase(it);
        changed = true;
        return win32::ERROR_SUCCESS;
    });
}

long RegistryStore::EnumerateSubkeys(std::string_view keyPath, std::vector<std::string>& names) {
    // Cleared before anything can fail, so an error never leaves the names of an earlier call.
    names.clear();
    Refresh(false);
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    SettingsKey* key = FindKey(root_, parts);
    if (key == nullptr) return win32::ERROR_FILE_NOT_FOUND;
    for (const SettingsKey& sub : key->subkeys) names.push_back(sub.name);
    return win32::ERROR_SUCCESS;
}
