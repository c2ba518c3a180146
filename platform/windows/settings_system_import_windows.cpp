// `--import-reg HKCU` on Windows: every key and value the original program
// wrote below HKEY_CURRENT_USER\Software\Ovra\, read with the registry's
// Unicode calls and stored as its ANSI calls gave them to the game: names and
// strings in the game's code page, numbers and binary data as they are.
#include <windows.h>

#include <vector>

#include "platform/shared/codepage.h"
#include "platform/shared/settings_system_import.h"
#include "platform/windows/wide_text.h"

namespace {

// Copies a registry tree into a SettingsStore, depth first: ImportKey stores the values of a key,
// then calls itself for its subkeys. The result is the number of values stored, or -1 with error
// set as soon as the store refuses something; values stored before that are not taken back here.
// What the registry itself fails to deliver is skipped, and the walk goes on.
constexpr int kDeepest = 32;  // no game nests its keys deeper

std::string InCodepage(std::wstring_view wide, int codepage) {
    return FromUtf8(Utf8Of(wide), codepage);
}

int ImportKey(HKEY key, const std::string& path, SettingsStore& store, int codepage, int depth,
              std::string& error) {
    // The root is depth 0, so keys down to depth 32 are read and deeper ones count as 0.
    if (depth > kDeepest) return 0;
    int imported = 0;
    // A value name has at most 16383 characters, so with its end mark it fits here.
    std::vector<wchar_t> name(16384);
    std::vector<uint8_t> data;
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = DWORD(name.size()), type = 0, size = 0;
        LONG r = RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, nullptr, &size);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) continue;
        data.assign(size, 0);
        // The call before overwrote nameLength with the length it found; the buffer's full size
        // must be given again.
        nameLength = DWORD(name.size());
        if (RegEnumValueW(key, i, name.data(), &nameLength, nullptr, &type, data.data(), &size) !=
            ERROR_SUCCESS)
            continue;
        data.resize(size);
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            // Registry strings may lack a final zero or have several. Both end up with exactly
            // one: "ab" with two wide zeros, 8 bytes, becomes 3 bytes.
            std::wstring_view text(reinterpret_cast<const wchar_t*>(data.data()), size / 2);
            while (!text.empty() && text.back() == L'\0') text.remove_suffix(1);
            std::string bytes = InCodepage(text, codepage);
            data.assign(bytes.begin(), bytes.end());
            data.push_back(0);
        }
        std::string valueName = InCodepage(std::wstring_view(name.data(), nameLength), codepage);
        if (store.SetValue(path, valueName, type, data.data(), uint32_t(data.size())) !=
            ERROR_SUCCESS) {
            error = "the settings store refused the value " + path + "\\" + valueName;
            return -1;
        }
        ++imported;
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameLength = DWORD(name.size());
        LONG r =
            RegEnumKeyExW(key, i, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) continue;
        std::wstring sub(name.data(), nameLength);
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS) continue;
        std::string childPath = path + "\\" + InCodepage(sub, codepage);
        // The key is created before its contents, so one without values is kept too, though it
        // adds nothing to the count.
        if (store.CreateKey(childPath) != ERROR_SUCCESS) {
            RegCloseKey(child);
            error = "the settings store refused the key " + childPath;
            return -1;
        }
        int n = ImportKey(child, childPath, store, codepage, depth + 1, error);
        RegCloseKey(child);
        if (n < 0) return -1;
        imported += n;
    }
    return imported;
}

}  // namespace

// Matches the four letters in either case and nothing longer: "hkcu" passes, "HKCU\Software" does
// not.
bool NamesSystemRegistry(std::string_view name) {
    return name.size() == 4 && (name[0] == 'H' || name[0] == 'h') &&
           (name[1] == 'K' || name[1] == 'k') && (name[2] == 'C' || name[2] == 'c') &&
           (name[3] == 'U' || name[3] == 'u');
}

int ImportSystemRegistry(SettingsStore& store, int codepage, std::string& error) {
    HKEY base = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Ovra", 0, KEY_READ, &base) != ERROR_SUCCESS)
        return 0;  // the original program never ran here: nothing to take
    int n = ImportKey(base, "Software\\Ovra", store, codepage, 0, error);
    RegCloseKey(base);
    return n;
}
