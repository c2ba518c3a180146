#include "app/player/seen_messages.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/shared/host_files.h"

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

bool IsNumber(std::string_view s, bool allowMinus) {
    if (allowMinus && !s.empty() && s[0] == '-') s.remove_prefix(1);
    return !s.empty() && s.size() <= 10 &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

constexpr size_t kLongestLine = 1024;

}  // namespace

std::string SeenMessages::Key(std::string_view archive, int entry, uint32_t offset,
                              std::string_view source) {
    std::string name(archive.substr(0, 255));
    for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r') c = '?';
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
    std::sort(sorted.begin(), sorted.end());
    std::string out;
    for (const std::string& k : sorted) out += k + "\n";
    return out;
}

bool SeenMessages::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    Parse(all.str());
    return true;
}

bool SeenMessages::Save(const std::string& path) {
    std::string bytes = Serialize();
    if (!WriteFileReplacing(
            path,
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())))
        return false;
    changed_ = false;
    return true;
}
