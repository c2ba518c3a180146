/*
 * Chooses where the registry tree is kept: a settings file, or memory when there is no path.
 */
#include "engine/settings_file_store.h"

#include <memory>
#include <utility>

#include "platform/shared/unsaved_text_file.h"

namespace {

std::unique_ptr<LockedTextFile> FileOf(std::string path, SettingsFile::ContentWriter writer) {
    // Path is tested before it is moved from.
    if (path.empty()) return std::make_unique<UnsavedTextFile>();
    return std::make_unique<SettingsFile>(std::move(path), std::move(writer));
}

}  // namespace

SettingsFileStore::SettingsFileStore(std::string path, SettingsFile::ContentWriter writer)
    : RegistryStore(FileOf(std::move(path), std::move(writer))) {}
