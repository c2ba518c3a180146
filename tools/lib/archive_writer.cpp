#include "tools/lib/archive_writer.h"

#include <cstdio>
#include <memory>

std::optional<std::vector<uint8_t>> BuildArchive(const std::vector<std::vector<uint8_t>>& entries) {
    uint64_t end = 4 * (uint64_t(entries.size()) + 1);
    std::vector<uint32_t> offsets;
    offsets.reserve(entries.size() + 1);
    for (const auto& e : entries) {
        if (end > UINT32_MAX) return std::nullopt;
        offsets.push_back(uint32_t(end));
        end += e.size();
    }
    if (end > UINT32_MAX) return std::nullopt;
    offsets.push_back(uint32_t(end));

    std::vector<uint8_t> out;
    out.reserve(size_t(end));
    for (uint32_t v : offsets)
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    return out;
}

bool WriteArchive(const std::string& path, const std::vector<std::vector<uint8_t>>& entries,
                  std::string& error) {
    std::optional<std::vector<uint8_t>> bytes = BuildArchive(entries);
    if (!bytes) {
        error = "the entries are larger than an archive can hold (4 GiB)";
        return false;
    }
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> f(std::fopen(path.c_str(), "wb"));
    if (!f) {
        error = "cannot create " + path;
        return false;
    }
    bool ok = std::fwrite(bytes->data(), 1, bytes->size(), f.get()) == bytes->size();
    ok = std::fclose(f.release()) == 0 && ok;
    if (!ok) error = "cannot write " + path;
    return ok;
}
