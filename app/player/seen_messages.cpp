/*
 * Keeps a set of text keys, one per message, and moves it to and from a file of one key per line.
 * Key builds a line from a message's position and text, Add puts it in the set and raises the
 * changed flag, and Parse and Serialize turn the set from and into file text. Load merges a file
 * into the set; Save reads the file again under a lock, merges it and replaces it. Parse leaves
 * the changed flag alone, so loading by itself gives no reason to save.
 */
#include "app/player/seen_messages.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/shared/player_files.h"

namespace {

// FNV-1a, 64 bits: tells two texts at one position apart.
uint64_t Fnv1a(std::string_view bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

bool IsHex(std::string_view s) {
    return s.size() == 16 && std::all_of(s.begin(), s.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// Checks the number of digits, not the range: up to 10, enough for 4294967295. A lone "-" is
// refused, since nothing is left after the sign.
bool IsNumber(std::string_view s, bool allowMinus) {
    if (allowMinus && !s.empty() && s[0] == '-') s.remove_prefix(1);
    return !s.empty() && s.size() <= 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr size_t kLongestLine = 1024;
// Far more lines than any game has messages.
constexpr uint64_t kLargestFile = uint64_t(64) << 20;

}  // namespace

std::string SeenMessages::Key(std::string_view archive, int entry, uint32_t offset,
                              std::string_view source) {
    // Tabs and line ends separate fields and lines, so one left in the name would make Parse drop
    // or split the key.
    std::string name(archive.substr(0, 255));
    for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r') c = '?';
    // The longest tail is 40 characters (three tabs, 11 for the entry, 10 for the offset, 16 for
    // the hash) and a zero, so 48 holds it.
    char tail[48];
    std::snprintf(tail, sizeof tail, "\t%d\t%u\t%016llx", entry, offset,
                  static_cast<unsigned long long>(Fnv1a(source)));
    return name + tail;
}

bool SeenMessages::Add(const std::string& key) {
    if (!keys_.insert(key).second) return false;
    changed_ = true;
    return true;
}

void SeenMessages::Parse(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.size() > kLongestLine) continue;
        std::vector<std::string_view> fields;
        size_t start = 0;
        // The step at i == line.size() closes the last field, which has no tab behind it.
        for (size_t i = 0; i <= line.size(); ++i)
            if (i == line.size() || line[i] == '\t') {
                fields.push_back(line.substr(start, i - start));
                start = i + 1;
            }
        if (fields.size() != 4 || !IsNumber(fields[1], true) || !IsNumber(fields[2], false) ||
            !IsHex(fields[3]))
            continue;
        keys_.insert(std::string(line));
    }
}

std::string SeenMessages::Serialize() const {
    std::vector<std::string> sorted(keys_.begin(), keys_.end());
    // The set has no fixed order; sorted, equal sets give equal bytes.
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    for (const std::string& k : sorted) out += k + "\n";
    return out;
}

bool SeenMessages::Load(const std::string& path, std::string* whyOut) {
    std::string text, ignored;
    std::string& why = whyOut ? *whyOut : ignored;
    PlayerRead r = ReadPlayerText(path, kLargestFile, text, why);
    if (r == PlayerRead::Refused) return false;
    Parse(text);
    return true;
}

bool SeenMessages::Save(const std::string& path, std::string* whyOut) {
    std::string ignored;
    std::string& why = whyOut ? *whyOut : ignored;
    // Another run of the game may have added messages since this one read
    // the file: under the lock the settings store takes too, what is on disk
    // now joins this run's before the file is replaced, so no run loses what
    // another one saw.
    PlayerFileLock lock(path);
    if (!lock.Held()) {
        why = "its lock file cannot be opened";
        return false;
    }
    std::string text;
    PlayerRead r = ReadPlayerText(path, kLargestFile, text, why);
    if (r == PlayerRead::Refused) return false;
    Parse(text);
    std::string bytes = Serialize();
    if (!ReplacePlayerFile(
            path,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
            why))
        return false;
    // Cleared after the replacement worked; the failing returns above leave it set, so a later
    // Save still has something to write.
    changed_ = false;
    return true;
}
