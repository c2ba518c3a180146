#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The registry below HKEY_CURRENT_USER, kept in one text file per game.
// Paths are split on '\'; names compare ASCII-case-insensitively and keep their
// case; an empty value name is the key's default value. Results are Win32 error
// codes (win32::ERROR_SUCCESS, ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA, ...).
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // Reads the value's bytes (whatever its type) into `buffer` (at most
    // `capacity` bytes); `size` gets the stored size. ERROR_MORE_DATA when it is larger.
    virtual long QueryValue(std::string_view keyPath, std::string_view name, uint32_t& type,
                            uint8_t* buffer, uint32_t capacity, uint32_t& size) = 0;
    // Creates missing keys.
    virtual long SetValue(std::string_view keyPath, std::string_view name, uint32_t type,
                          const uint8_t* data, uint32_t size) = 0;
    virtual bool KeyExists(std::string_view keyPath) = 0;
    virtual long CreateKey(std::string_view keyPath) = 0;
    // Refused (ERROR_ACCESS_DENIED) while the key has subkeys.
    virtual long DeleteKey(std::string_view keyPath) = 0;
    // Subkey names in a stable order; ERROR_FILE_NOT_FOUND when the key is missing.
    virtual long EnumerateSubkeys(std::string_view keyPath, std::vector<std::string>& names) = 0;
};
