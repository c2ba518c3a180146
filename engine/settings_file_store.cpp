#include "engine/settings_file_store.h"

#include <memory>
#include <utility>

SettingsFileStore::SettingsFileStore(std::string path, SettingsFile::ContentWriter writer)
    : RegistryStore(std::make_unique<SettingsFile>(std::move(path), std::move(writer))) {}
