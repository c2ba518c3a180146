#pragma once
#include <string>

#include "platform/shared/settings_file.h"
#include "sys/registry_store.h"

// The settings store of one game: the registry tree kept in its settings file
// (an empty path: kept for the run only).
class SettingsFileStore final : public RegistryStore {
public:
    explicit SettingsFileStore(std::string path, SettingsFile::ContentWriter writer = {});
};
