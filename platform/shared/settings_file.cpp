#include "platform/shared/settings_file_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/shared/temp_files.h"
#include "platform/win32_ids.h"

namespace {

// ---- Names and paths ----

// Registry names compare without regard to ASCII case only: the bytes of a
// double-byte character must never be folded.
unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

int CompareFolded(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i]));
        unsigned char y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Splits a key path on '\'. The empty path is HKEY_CURRENT_USER itself; one
// trailing '\' is allowed (the engine's base key ends in one). An empty
// component anywhere else makes the path invalid, as does a path deeper than
// the registry allows or a name longer than `longestName`.
bool SplitKeyPath(std::string_view path, std::vector<std::string_view>& parts,
                  size_t longestName = kLongestKeyName) {
    parts.clear();
    if (path.empty()) return true;
    if (path.back() == '\\') path.remove_suffix(1);
    for (;;) {
        size_t cut = path.find('\\');
        std::string_view part = path.substr(0, cut);
        if (part.empty()) return false;
        // The registry's own limits: no key is deeper, no key name longer.
        if (parts.size() == kDeepestKey || part.size() > longestName) return false;
        parts.push_back(part);
        if (cut == std::string_view::npos) return true;
        path.remove_prefix(cut + 1);
    }
}

template <typename T>
auto LowerBound(std::vector<T>& items, std::string_view name) {
    return std::lower_bound(
        items.begin(), items.end(), name,
        [](const T& item, std::string_view n) { return CompareFolded(item.name, n) < 0; });
}

template <typename T>
T* FindNamed(std::vector<T>& items, std::string_view name) {
    auto it = LowerBound(items, name);
    return (it != items.end() && CompareFolded(it->name, name) == 0) ? &*it : nullptr;
}

SettingsKey* FindKey(SettingsKey& root, const std::vector<std::string_view>& parts) {
    SettingsKey* key = &root;
    for (std::string_view part : parts) {
        key = FindNamed(key->subkeys, part);
        if (key == nullptr) return nullptr;
    }
    return key;
}

SettingsKey& CreateKeyPath(SettingsKey& root, const std::vector<std::string_view>& parts,
                           bool& created) {
    SettingsKey* key = &root;
    for (std::string_view part : parts) {
        auto it = LowerBound(key->subkeys, part);
        if (it == key->subkeys.end() || CompareFolded(it->name, part) != 0) {
            it = key->subkeys.insert(it, SettingsKey{std::string(part), {}, {}});
            created = true;
        }
        key = &*it;
    }
    return *key;
}

// True when the value changed.
bool PutValue(SettingsKey& key, std::string_view name, uint32_t type, std::vector<uint8_t> data) {
    auto it = LowerBound(key.values, name);
    if (it != key.values.end() && CompareFolded(it->name, name) == 0) {
        if (it->type == type && it->data == data) return false;
        it->type = type;  // the name keeps the case it was first written with
        it->data = std::move(data);
        return true;
    }
    key.values.insert(it, SettingsValue{std::string(name), type, std::move(data)});
    return true;
}

// ---- The text form ----

constexpr char kHex[] = "0123456789abcdef";

// Printable ASCII stays as it is so the file can be read and edited; everything
// else, the escape character itself and the quote become %XX.
void AppendEscaped(std::string& out, std::string_view bytes) {
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F || c == '%' || c == '"') {
            out += '%';
            out += char(std::toupper(kHex[c >> 4]));
            out += char(std::toupper(kHex[c & 15]));
        } else {
            out += ch;
        }
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        out += char(hi * 16 + lo);
        i += 2;
    }
    return true;
}

void AppendHexList(std::string& out, const std::vector<uint8_t>& data) {
    for (size_t i = 0; i < data.size(); ++i) {
        if (i) out += ',';
        out += kHex[data[i] >> 4];
        out += kHex[data[i] & 15];
    }
}

bool ParseHexList(std::string_view text, std::vector<uint8_t>& data) {
    data.clear();
    if (text.empty()) return true;
    for (;;) {
        size_t cut = text.find(',');
        std::string_view item = text.substr(0, cut);
        if (item.empty() || item.size() > 2) return false;
        int v = 0;
        for (char c : item) {
            int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + d;
        }
        data.push_back(uint8_t(v));
        if (cut == std::string_view::npos) return true;
        text.remove_prefix(cut + 1);
    }
}

bool ParseHexNumber(std::string_view text, uint32_t& v) {
    if (text.empty() || text.size() > 8) return false;
    v = 0;
    for (char c : text) {
        int d = HexDigit(c);
        if (d < 0) return false;
        v = v * 16 + uint32_t(d);
    }
    return true;
}

void AppendValue(std::string& out, const SettingsValue& v) {
    if (v.name.empty()) {
        out += '@';
    } else {
        out += '"';
        AppendEscaped(out, v.name);
        out += '"';
    }
    out += '=';
    const auto& d = v.data;
    if (v.type == win32::REG_SZ && !d.empty() && d.back() == 0) {
        out += "sz:\"";
        AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(d.data()), d.size() - 1));
        out += '"';
    } else if (v.type == win32::REG_DWORD && d.size() == 4) {
        uint32_t n =
            uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
        char buf[16];
        std::snprintf(buf, sizeof buf, "dword:%08x", n);
        out += buf;
    } else if (v.type == win32::REG_BINARY) {
        out += "hex:";
        AppendHexList(out, d);
    } else {
        char buf[24];
        std::snprintf(buf, sizeof buf, "hex(%x):", v.type);
        out += buf;
        AppendHexList(out, d);
    }
    out += '\n';
}

// A key's header is written when it has values or no subkeys: a key that only
// holds subkeys is named by their headers already. Each header therefore
// stands for a header of the file that was read (or a key a script made), so
// the written file never grows past a small multiple of what was read and
// written, however deep the keys.
void AppendKey(std::string& out, const SettingsKey& key, const std::string& path, bool isRoot) {
    if ((!isRoot && key.subkeys.empty()) || !key.values.empty()) {
        out += "\n[" + path + "]\n";
        for (const SettingsValue& v : key.values) AppendValue(out, v);
    }
    for (const SettingsKey& sub : key.subkeys) {
        std::string subPath = isRoot ? std::string() : path + '\\';
        AppendEscaped(subPath, sub.name);
        AppendKey(out, sub, subPath, false);
    }
}

bool ParseValueData(std::string_view text, uint32_t& type, std::vector<uint8_t>& data) {
    if (text.starts_with("sz:\"")) {
        text.remove_prefix(4);
        if (text.empty() || text.back() != '"') return false;
        text.remove_suffix(1);
        if (text.find('"') != std::string_view::npos) return false;
        std::string bytes;
        if (!Unescape(text, bytes)) return false;
        type = win32::REG_SZ;
        data.assign(bytes.begin(), bytes.end());
        data.push_back(0);
        return true;
    }
    if (text.starts_with("dword:")) {
        uint32_t n;
        if (!ParseHexNumber(text.substr(6), n)) return false;
        type = win32::REG_DWORD;
        data = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
        return true;
    }
    if (text.starts_with("hex:")) {
        type = win32::REG_BINARY;
        return ParseHexList(text.substr(4), data);
    }
    if (text.starts_with("hex(")) {
        size_t close = text.find(')');
        if (close == std::string_view::npos || close + 1 >= text.size() || text[close + 1] != ':')
            return false;
        if (!ParseHexNumber(text.substr(4, close - 4), type)) return false;
        return ParseHexList(text.substr(close + 2), data);
    }
    return false;
}

// ---- Files ----

int64_t Nanoseconds(const struct timespec& t) {
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// mkdir -p; the settings folder is the user's own.
bool EnsureFolder(const std::string& folder) {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    std::string parent = FolderOf(folder);
    if (parent != folder && !EnsureFolder(parent)) return false;
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAllBytes(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t n = write(fd, contents.data(), contents.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        contents.remove_prefix(size_t(n));
    }
    return true;
}

// An exclusive lock on the lock file beside the store, held for one change so
// that two engines running the same game never write over each other's values.
class FileLock {
public:
    explicit FileLock(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(fd_);
                fd_ = -1;
                return;
            }
        }
    }
    ~FileLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

std::string TimestampSuffix() {
    std::time_t now = std::time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

}  // namespace

std::string FormatSettingsFile(const SettingsKey& root) {
    std::string out =
        "; Vomarin settings: the registry values of one game, below HKEY_CURRENT_USER.\n"
        "; [Key\\Path] starts a key; @ is its default value, \"name\" a named one.\n"
        "; Values: sz:\"text\" (a string with its terminator), dword:0000002a,\n"
        "; hex:01,02 (binary), hex(T):.. (type T, or a string without terminator).\n"
        "; Bytes outside printable ASCII, '%' and '\"' are written %XX.\n";
    AppendKey(out, root, std::string(), true);
    return out;
}

bool ParseSettingsFile(std::string_view text, SettingsKey& root, std::string& error) {
    root = SettingsKey{};
    SettingsKey* current = nullptr;
    std::vector<std::string_view> parts;
    std::vector<std::string> names;
    int lineNumber = 0;
    auto fail = [&](const char* why) {
        error = "line " + std::to_string(lineNumber) + ": " + why;
        return false;
    };
    while (!text.empty()) {
        ++lineNumber;
        size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;

        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 2) return fail("a key line must end in ']'");
            std::string_view inner = line.substr(1, line.size() - 2);
            if (!inner.empty() && inner.back() == '\\') return fail("empty key name");
            // Names are still escaped here; their length is judged once unescaped.
            if (!SplitKeyPath(inner, parts, std::string_view::npos)) {
                return fail(parts.size() == kDeepestKey ? "a key deeper than 512 levels"
                                                        : "empty key name");
            }
            names.clear();
            for (std::string_view p : parts) {
                names.emplace_back();
                if (!Unescape(p, names.back())) return fail("bad %XX escape in a key name");
                if (names.back().empty()) return fail("empty key name");
                if (names.back().size() > kLongestKeyName)
                    return fail("a key name longer than 255 bytes");
                // '\' separates keys: no key can hold one, so "%5C" cannot name one either
                // (a file with it could be read once and never written back readably).
                if (names.back().find('\\') != std::string::npos)
                    return fail("a key name cannot hold a '\\'");
            }
            std::vector<std::string_view> unescaped(names.begin(), names.end());
            bool created = false;
            current = &CreateKeyPath(root, unescaped, created);
            continue;
        }

        std::string name;
        size_t pos;
        if (line[0] == '@') {
            pos = 1;
        } else if (line[0] == '"') {
            size_t close = line.find('"', 1);
            if (close == std::string_view::npos) return fail("unterminated value name");
            if (!Unescape(line.substr(1, close - 1), name))
                return fail("bad %XX escape in a value name");
            if (name.empty()) return fail("an empty value name is written @");
            if (name.size() > kLongestValueName)
                return fail("a value name longer than 16383 bytes");
            pos = close + 1;
        } else {
            return fail("not a key, a value or a comment");
        }
        if (pos >= line.size() || line[pos] != '=') return fail("'=' expected after the name");
        if (current == nullptr) return fail("a value before the first key");
        uint32_t type = 0;
        std::vector<uint8_t> data;
        if (!ParseValueData(line.substr(pos + 1), type, data)) return fail("bad value data");
        PutValue(*current, name, type, std::move(data));
    }
    return true;
}

SettingsFileStore::SettingsFileStore(std::string path, ContentWriter writer)
    : path_(std::move(path)), writer_(std::move(writer)) {
    if (!writer_) writer_ = WriteAllBytes;
    Load(false);
}

void SettingsFileStore::Refresh(bool underLock) {
    Stamp now;
    struct stat st;
    if (stat(path_.c_str(), &st) == 0) {
        now = {true,
               uint64_t(st.st_dev),
               uint64_t(st.st_ino),
               uint64_t(st.st_size),
               Nanoseconds(st.st_mtim),
               Nanoseconds(st.st_ctim)};
    }
    if (now == stamp_) return;
    Load(underLock);
}

void SettingsFileStore::Load(bool underLock) {
    // Without blocking: a FIFO in the file's place must not hang the engine.
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        root_ = SettingsKey{};
        stamp_ = Stamp{};
        // A missing folder on the way is a missing file: the first write says why it fails.
        unreadable_ = errno != ENOENT && errno != ENOTDIR;
        if (unreadable_) Unreadable(std::strerror(errno));
        return;
    }
    // The stamp of the very file that is read: a rename by another process after
    // this point shows as a change at the next refresh.
    struct stat st;
    std::string text;
    bool ok = fstat(fd, &st) == 0;
    const char* why = "it cannot be read";
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        why = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
    } else if (ok && uint64_t(st.st_size) > kLargestSettingsFile) {
        ok = false;
        why = "it is larger than any settings file the engine writes";
    }
    if (ok) {
        char buf[65536];
        for (;;) {
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) ok = false;
            if (n <= 0) break;
            text.append(buf, size_t(n));
            if (text.size() > kLargestSettingsFile) {
                ok = false;
                why = "it is larger than any settings file the engine writes";
                break;
            }
        }
    }
    close(fd);
    if (!ok) {
        root_ = SettingsKey{};
        unreadable_ = true;
        // Remembered, so the next access does not read (and report) it again.
        stamp_ = {true,
                  uint64_t(st.st_dev),
                  uint64_t(st.st_ino),
                  uint64_t(st.st_size),
                  Nanoseconds(st.st_mtim),
                  Nanoseconds(st.st_ctim)};
        Unreadable(why);
        return;
    }
    Stamp read{true,
               uint64_t(st.st_dev),
               uint64_t(st.st_ino),
               uint64_t(st.st_size),
               Nanoseconds(st.st_mtim),
               Nanoseconds(st.st_ctim)};
    SettingsKey parsed;
    std::string error;
    if (ParseSettingsFile(text, parsed, error)) {
        root_ = std::move(parsed);
        stamp_ = read;
        unreadable_ = false;
        return;
    }

    // A damaged file is never deleted nor written over: it is moved aside for
    // the player to look at, and the game starts with no settings.
    std::optional<FileLock> lock;
    if (!underLock) {
        EnsureFolder(FolderOf(path_));
        lock.emplace(path_ + ".lock");
        struct stat again;
        if (stat(path_.c_str(), &again) != 0 || uint64_t(again.st_ino) != read.inode ||
            Nanoseconds(again.st_mtim) != read.mtimeNs) {
            // Another engine replaced or moved it meanwhile: read what is there now.
            lock.reset();
            Load(false);
            return;
        }
    }
    std::string aside = path_ + ".corrupt-" + TimestampSuffix();
    for (int n = 2; access(aside.c_str(), F_OK) == 0; ++n)
        aside = path_ + ".corrupt-" + TimestampSuffix() + "-" + std::to_string(n);
    root_ = SettingsKey{};
    if (rename(path_.c_str(), aside.c_str()) == 0) {
        std::fprintf(stderr,
                     "vomarin: the settings file %s is damaged (%s); it was moved to %s and the "
                     "game starts with empty settings\n",
                     path_.c_str(), error.c_str(), aside.c_str());
        stamp_ = Stamp{};
        unreadable_ = false;
    } else {
        std::fprintf(
            stderr,
            "vomarin: the settings file %s is damaged (%s) and cannot be moved aside (%s); "
            "settings are not saved\n",
            path_.c_str(), error.c_str(), std::strerror(errno));
        stamp_ = read;
        unreadable_ = true;
    }
}

// The file a write replaces: the settings file, or what it links to (a player
// who keeps the file elsewhere and links it here keeps it there).
std::string SettingsFileStore::WriteTarget() const {
    struct stat st;
    if (lstat(path_.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path_;
    char* real = realpath(path_.c_str(), nullptr);
    if (real == nullptr) {
        // A dangling link: the file it names is created.
        char buf[4096];
        ssize_t n = readlink(path_.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return path_;
        std::string target(buf, size_t(n));
        return target[0] == '/' ? target : FolderOf(path_) + "/" + target;
    }
    std::string out(real);
    std::free(real);
    return out;
}

bool SettingsFileStore::Save(const SettingsKey& next) {
    std::string text = FormatSettingsFile(next);
    const std::string target = WriteTarget();
    // Only one engine writes at a time (the lock is held), so the temporary name
    // only has to be this process's.
    const std::string folder = FolderOf(target);
    const std::string temp = folder + "/" + EngineTempName();
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return DroppedWrite(std::strerror(errno));
    bool ok = writer_(fd, text) && fsync(fd) == 0;
    const int writeError = errno;
    ok = close(fd) == 0 && ok;
    if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
        const int error = ok ? errno : writeError;
        unlink(temp.c_str());
        return DroppedWrite(std::strerror(error));
    }
    // The rename itself reaches the disk with the folder.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    struct stat st;
    if (stat(path_.c_str(), &st) == 0)
        stamp_ = {true,
                  uint64_t(st.st_dev),
                  uint64_t(st.st_ino),
                  uint64_t(st.st_size),
                  Nanoseconds(st.st_mtim),
                  Nanoseconds(st.st_ctim)};
    return true;
}

void SettingsFileStore::Unreadable(const char* why) {
    if (!toldUnreadable_)
        std::fprintf(stderr,
                     "vomarin: cannot read the settings file %s (%s); settings are not saved\n",
                     path_.c_str(), why);
    toldUnreadable_ = true;
}

bool SettingsFileStore::DroppedWrite(const char* why) {
    if (!toldDropped_)
        std::fprintf(stderr,
                     "vomarin: cannot write the settings file %s (%s); the game's settings "
                     "changes are not saved\n",
                     path_.c_str(), why);
    toldDropped_ = true;
    return false;
}

long SettingsFileStore::Modify(const std::function<long(SettingsKey&, bool&)>& change) {
    if (!EnsureFolder(FolderOf(path_))) {
        DroppedWrite("its folder cannot be created");
        return win32::ERROR_ACCESS_DENIED;
    }
    FileLock lock(path_ + ".lock");
    if (!lock.Held()) {
        DroppedWrite("its lock file cannot be opened");
        return win32::ERROR_ACCESS_DENIED;
    }
    Refresh(true);
    if (unreadable_) return win32::ERROR_ACCESS_DENIED;
    SettingsKey next = root_;
    bool changed = false;
    long result = change(next, changed);
    if (result != win32::ERROR_SUCCESS || !changed) return result;
    if (!Save(next)) return win32::ERROR_ACCESS_DENIED;
    root_ = std::move(next);
    return win32::ERROR_SUCCESS;
}

long SettingsFileStore::QueryValue(std::string_view keyPath, std::string_view name, uint32_t& type,
                                   uint8_t* buffer, uint32_t capacity, uint32_t& size) {
    Refresh(false);
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    SettingsKey* key = FindKey(root_, parts);
    if (key == nullptr) return win32::ERROR_FILE_NOT_FOUND;
    SettingsValue* value = FindNamed(key->values, name);
    if (value == nullptr) return win32::ERROR_FILE_NOT_FOUND;
    type = value->type;
    size = uint32_t(value->data.size());
    if (value->data.size() > capacity || (buffer == nullptr && size != 0))
        return win32::ERROR_MORE_DATA;
    if (size) std::memcpy(buffer, value->data.data(), size);
    return win32::ERROR_SUCCESS;
}

long SettingsFileStore::SetValue(std::string_view keyPath, std::string_view name, uint32_t type,
                                 const uint8_t* data, uint32_t size) {
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    if (data == nullptr && size != 0) return win32::ERROR_ACCESS_DENIED;
    std::vector<uint8_t> bytes(data, data + size);
    return Modify([&](SettingsKey& root, bool& changed) {
        SettingsKey& key = CreateKeyPath(root, parts, changed);
        if (PutValue(key, name, type, std::move(bytes))) changed = true;
        return win32::ERROR_SUCCESS;
    });
}

bool SettingsFileStore::KeyExists(std::string_view keyPath) {
    Refresh(false);
    std::vector<std::string_view> parts;
    return SplitKeyPath(keyPath, parts) && FindKey(root_, parts) != nullptr;
}

long SettingsFileStore::CreateKey(std::string_view keyPath) {
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    return Modify([&](SettingsKey& root, bool& changed) {
        CreateKeyPath(root, parts, changed);
        return win32::ERROR_SUCCESS;
    });
}

long SettingsFileStore::DeleteKey(std::string_view keyPath) {
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    if (parts.empty()) return win32::ERROR_ACCESS_DENIED;  // HKEY_CURRENT_USER itself
    return Modify([&](SettingsKey& root, bool& changed) {
        std::vector<std::string_view> parentParts(parts.begin(), parts.end() - 1);
        SettingsKey* parent = FindKey(root, parentParts);
        if (parent == nullptr) return win32::ERROR_FILE_NOT_FOUND;
        auto it = LowerBound(parent->subkeys, parts.back());
        if (it == parent->subkeys.end() || CompareFolded(it->name, parts.back()) != 0)
            return win32::ERROR_FILE_NOT_FOUND;
        if (!it->subkeys.empty()) return win32::ERROR_ACCESS_DENIED;
        parent->subkeys.erase(it);
        changed = true;
        return win32::ERROR_SUCCESS;
    });
}

long SettingsFileStore::EnumerateSubkeys(std::string_view keyPath,
                                         std::vector<std::string>& names) {
    names.clear();
    Refresh(false);
    std::vector<std::string_view> parts;
    if (!SplitKeyPath(keyPath, parts)) return win32::ERROR_FILE_NOT_FOUND;
    SettingsKey* key = FindKey(root_, parts);
    if (key == nullptr) return win32::ERROR_FILE_NOT_FOUND;
    for (const SettingsKey& sub : key->subkeys) names.push_back(sub.name);
    return win32::ERROR_SUCCESS;
}

bool EnsureSettingsFolder(const std::string& folder) {
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    return EnsureFolder(trimmed);
}

std::string DefaultSettingsFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/vomarin/";
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        if (struct passwd* pw = getpwuid(getuid())) home = pw->pw_dir;
    }
    if (home == nullptr || home[0] == '\0') return "./.config/vomarin/";
    return std::string(home) + "/.config/vomarin/";
}

std::string SettingsFilePath(std::string_view folder, std::string_view iniBaseName) {
    std::string path(folder.empty() ? std::string_view(".") : folder);
    if (path.back() != '/') path += '/';
    path += iniBaseName.empty() ? std::string_view("vomarin") : iniBaseName;
    return path + ".reg";
}
