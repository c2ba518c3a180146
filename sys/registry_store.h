#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/locked_text_file.h"
#include "platform/settings_store.h"
#include "sys/registry_tree.h"

// The registry replacement: every key below HKEY_CURRENT_USER of one game in
// one text file. Reads and changes first read the file again when another
// process changed it; every change is made under the file's lock and written
// whole. A file that cannot be parsed is moved aside and the store starts
// empty; a file that cannot be read is never written over.
class RegistryStore : public SettingsStore {
public:
    explicit RegistryStore(std::unique_ptr<LockedTextFile> file);

    long QueryValue(std::string_view keyPath, std::string_view name, uint32_t& type,
                    uint8_t* buffer, uint32_t capacity, uint32_t& size) override;
    long SetValue(std::string_view keyPath, std::string_view name, uint32_t type,
                  const uint8_t* data, uint32_t size) override;
    bool KeyExists(std::string_view keyPath) override;
    long CreateKey(std::string_view keyPath) override;
    long DeleteKey(std::string_view keyPath) override;
    long EnumerateSubkeys(std::string_view keyPath, std::vector<std::string>& names) override;

private:
    // Takes in the file when it changed (always with `always`). `underLock`:
    // the caller holds the file lock already (a damaged file is moved aside under it).
    void Refresh(bool underLock, bool always = false);
    // Runs `change` on a copy of the tree under the file lock and keeps the copy
    // once it is on disk. `change` returns the result code; changed = false
    // means nothing needs writing.
    long Modify(const std::function<long(SettingsKey&, bool& changed)>& change);

    std::unique_ptr<LockedTextFile> file_;
    SettingsKey root_;
    bool unreadable_ = false;  // the file exists but cannot be read: never overwrite it
};
