// Group 9, the registry half: values below the engine's base key, kept by the
// backend's SettingsStore.
#include "sys/sys_commands.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shared/codepage.h"
#include "platform/win32_ids.h"
#include "sys/sys_state.h"

namespace {

enum ValueKind { kStringValue = 0, kNumberValue = 1, kBinaryValue = 2 };

// A subkey a script may name: below the base key and nowhere else. It is a
// registry path, not a file path, so ".." is only a key called "..", but an
// empty component ("\\", a leading '\') would make a different path than the
// script meant and is refused; one trailing '\' is harmless.
bool SubkeyAllowed(std::string_view subkey) {
    if (subkey.empty()) return true;
    if (subkey.back() == '\\') subkey.remove_suffix(1);
    for (;;) {
        size_t cut = subkey.find('\\');
        if (cut == 0 || subkey.empty()) return false;
        if (cut == std::string_view::npos) return true;
        subkey.remove_prefix(cut + 1);
    }
}

std::string JoinKey(std::string_view key, std::string_view subkey) {
    std::string path(key);
    if (!path.empty() && path.back() != '\\' && !subkey.empty() && subkey.front() != '\\')
        path += '\\';
    path += subkey;
    return path;
}

void LogRegistry(Machine& m, std::string_view ev, std::string_view key, std::string_view name) {
    m.platform.log->Record(ev, {{"key", ToUtf8(key, m.platform.codepage)},
                                {"name", ToUtf8(name, m.platform.codepage)}});
}

// ReadRegistryValue: the number of bytes now in valueBuffer, or none. No name
// reads the key's default value. The buffer is cleared first, so a short value
// read as a number never picks up bytes of an earlier read.
std::optional<uint32_t> ReadRegistryValue(Machine& m, std::optional<std::string_view> name,
                                          int kind) {
    SysState& s = Sys(m);
    SettingsStore* store = m.platform.settings;
    if (s.keyPath.empty()) return std::nullopt;
    s.valueBuffer.fill(0);
    uint32_t type = 0, size = 0;
    uint32_t capacity = (name && kind == kNumberValue) ? 4 : kRegistryValueSize;
    long result = store->QueryValue(s.keyPath, name.value_or(std::string_view()), type,
                                    s.valueBuffer.data(), capacity, size);
    if (!name && result == win32::ERROR_FILE_NOT_FOUND && store->KeyExists(s.keyPath)) {
        // RegQueryValueA gives an existing key without a default value as the
        // empty text; scripts read it as "" (or 0).
        size = 0;
        result = win32::ERROR_SUCCESS;
    }
    if (result != win32::ERROR_SUCCESS) return std::nullopt;
    return std::min(size, kRegistryValueSize);
}

// WriteRegistryValue; no name writes the key's default value (always a string).
bool WriteRegistryValue(Machine& m, std::optional<std::string_view> name, const uint8_t* data,
                        int kind, uint32_t size) {
    SysState& s = Sys(m);
    SettingsStore* store = m.platform.settings;
    if (s.keyPath.empty()) return false;
    uint32_t type = win32::REG_SZ;
    if (name && kind == kNumberValue) type = win32::REG_DWORD;
    if (name && kind == kBinaryValue) {
        type = win32::REG_BINARY;
        size = std::min(size, kRegistryValueSize);
    }
    std::string_view valueName = name.value_or(std::string_view());
    if (store->SetValue(s.keyPath, valueName, type, data, size) != win32::ERROR_SUCCESS)
        return false;
    LogRegistry(m, "registry_write", s.keyPath, valueName);
    return true;
}

// The text of a string read: it ends at the first NUL or at the end of what was
// read, so a value of 256 bytes with no terminator never runs past valueBuffer.
std::string_view TextRead(const SysState& s, uint32_t size) {
    const char* text = reinterpret_cast<const char*>(s.valueBuffer.data());
    return std::string_view(text, strnlen(text, size));
}

// Putting a read string into a target: a string variable takes the text, a
// number variable atoi(text) & 0xFFFF, anything else nothing.
void PutText(Machine& m, Operand target, std::string_view text) {
    if (StringVariable* sv = m.StringVar(target)) {
        sv->Set(text);
    } else if (int32_t* v = m.NumberVariable(target)) {
        *v = Atoi(text) & 0xFFFF;
    }
}

// The bytes of a block a binary value is copied to or from: from `offset`, at
// most `size` (taken unsigned, as the original compared it), `limit` and what
// the block holds there. None when the block is missing or offset is outside it.
uint8_t* BlockBytes(Machine& m, int32_t slot, int32_t offset, int32_t size, uint32_t limit,
                    uint32_t& count) {
    DataBlock* block = m.Block(uint8_t(slot));
    uint8_t* data = block ? block->Data() : nullptr;
    if (data == nullptr || uint32_t(offset) >= block->Size()) return nullptr;
    count = std::min({uint32_t(size), limit, block->Size() - uint32_t(offset)});
    return data + uint32_t(offset);
}

}  // namespace

// 0x0901: the base key followed by the script's subkey. A subkey that would
// leave the base key or overflow the 255-byte path selects nothing, so later
// reads fail and writes go nowhere rather than into a key the script did not name.
CommandResult SelectRegistryKey(Machine& m) {
    std::string_view subkey = m.NextInlineString();
    SysState& s = Sys(m);
    std::string path = JoinKey(kRegistryBaseKey, subkey);
    if (SubkeyAllowed(subkey) && path.size() <= kRegistryPathLimit)
        s.keyPath = std::move(path);
    else
        s.keyPath.clear();
    return kContinue;
}

// 0x0910: a failed read leaves the target as it was.
CommandResult ReadRegistryDefault(Machine& m) {
    Operand target = m.NextOperand();
    if (auto size = ReadRegistryValue(m, std::nullopt, kStringValue))
        PutText(m, target, TextRead(Sys(m), *size));
    return kContinue;
}

// 0x0911
CommandResult ReadRegistryString(Machine& m) {
    std::string_view name = m.NextInlineString();
    Operand target = m.NextOperand();
    if (auto size = ReadRegistryValue(m, name, kStringValue))
        PutText(m, target, TextRead(Sys(m), *size));
    return kContinue;
}

// 0x0912: 0 when the read fails. The number is stored as an Operand, as the
// original did: scripts keep values in the immediate range.
CommandResult ReadRegistryNumber(Machine& m) {
    std::string_view name = m.NextInlineString();
    Operand target = m.NextOperand();
    int32_t n = 0;
    if (ReadRegistryValue(m, name, kNumberValue)) {
        const auto& b = Sys(m).valueBuffer;
        n = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                    uint32_t(b[3]) << 24);
    }
    m.StoreNumber(target, n);
    return kContinue;
}

// 0x0913: copies no more than the value read holds.
CommandResult ReadRegistryBinary(Machine& m) {
    std::string_view name = m.NextInlineString();
    int32_t block = m.NextValue();
    int32_t offset = m.NextValue();
    int32_t size = m.NextValue();
    if (auto read = ReadRegistryValue(m, name, kBinaryValue)) {
        uint32_t count = 0;
        if (uint8_t* to = BlockBytes(m, block, offset, size, *read, count))
            std::memcpy(to, Sys(m).valueBuffer.data(), count);
    }
    return kContinue;
}

// 0x0920: only a string variable can be written; anything else writes nothing.
CommandResult WriteRegistryDefault(Machine& m) {
    Operand text = m.NextOperand();
    if (StringVariable* sv = m.StringVar(text)) {
        std::string_view t = sv->View();
        std::string bytes(t);
        bytes += '\0';
        WriteRegistryValue(m, std::nullopt, reinterpret_cast<const uint8_t*>(bytes.data()),
                           kStringValue, uint32_t(bytes.size()));
    }
    return kContinue;
}

// 0x0921: the text with its terminator.
CommandResult WriteRegistryString(Machine& m) {
    std::string_view name = m.NextInlineString();
    Operand text = m.NextOperand();
    if (StringVariable* sv = m.StringVar(text)) {
        std::string bytes(sv->View());
        bytes += '\0';
        WriteRegistryValue(m, name, reinterpret_cast<const uint8_t*>(bytes.data()), kStringValue,
                           uint32_t(bytes.size()));
    }
    return kContinue;
}

// 0x0922: the number's four bytes, little-endian.
CommandResult WriteRegistryNumber(Machine& m) {
    std::string_view name = m.NextInlineString();
    uint32_t n = uint32_t(m.NextValue());
    const uint8_t bytes[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    WriteRegistryValue(m, name, bytes, kNumberValue, 4);
    return kContinue;
}

// 0x0923: at most 256 bytes, and never more than the block holds from offset.
CommandResult WriteRegistryBinary(Machine& m) {
    std::string_view name = m.NextInlineString();
    int32_t block = m.NextValue();
    int32_t offset = m.NextValue();
    int32_t size = m.NextValue();
    uint32_t count = 0;
    if (const uint8_t* from = BlockBytes(m, block, offset, size, kRegistryValueSize, count))
        WriteRegistryValue(m, name, from, kBinaryValue, count);
    return kContinue;
}

// 0x0930: deletes a subkey of the selected key (refused while it has subkeys of
// its own). With no key selected it does nothing: the original would have
// worked on HKEY_CURRENT_USER itself.
CommandResult DeleteRegistrySubkey(Machine& m) {
    std::string_view name = m.NextInlineString();
    SysState& s = Sys(m);
    SettingsStore* store = m.platform.settings;
    if (!s.keyPath.empty() && !name.empty() && SubkeyAllowed(name)) {
        std::string path = JoinKey(s.keyPath, name);
        if (store->DeleteKey(path) == win32::ERROR_SUCCESS)
            LogRegistry(m, "registry_delete", s.keyPath, name);
    }
    return kContinue;
}

// 0x0931: -1 when nothing is selected or the key is missing. The original's
// 255-character name buffer made a longer name end the count with a failure.
CommandResult CountRegistrySubkeys(Machine& m) {
    Operand target = m.NextOperand();
    SysState& s = Sys(m);
    SettingsStore* store = m.platform.settings;
    int32_t count = -1;
    std::vector<std::string> names;
    if (!s.keyPath.empty() && store->EnumerateSubkeys(s.keyPath, names) == win32::ERROR_SUCCESS) {
        bool tooLong = std::any_of(names.begin(), names.end(),
                                   [](const std::string& n) { return n.size() >= 255; });
        count = tooLong ? -1 : int32_t(names.size());
    }
    m.StoreNumber(target, count);
    return kContinue;
}
