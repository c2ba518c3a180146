#include "platform/shared/settings_system_import.h"

// Only Windows keeps a registry of its own; here "HKCU" is an ordinary name.
bool NamesSystemRegistry(std::string_view) {
    return false;
}

int ImportSystemRegistry(SettingsStore&, int, std::string& error) {
    error = "--import-reg HKCU: this system has no registry of its own; give a Wine user.reg file";
    return -1;
}
