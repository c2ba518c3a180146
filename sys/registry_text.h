#pragma once
#include <string>
#include <string_view>

#include "sys/registry_tree.h"

// The text form of a whole store (a settings file's contents) and back.
// Parsing fails with a line number and a reason for anything it does not
// understand, and for anything that breaks the registry's limits.
std::string FormatSettingsFile(const SettingsKey& root);
bool ParseSettingsFile(std::string_view text, SettingsKey& root, std::string& error);
