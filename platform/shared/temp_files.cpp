/*
 * Builds temporary file names from the process id and a running counter, and reads the id back out
 * of such a name. Writer and parser share the prefix and suffix, but the dash between the numbers
 * is spelled out in each, so a format change must touch both.
 */
#include "platform/shared/temp_files.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <string>

namespace {

constexpr std::string_view kPrefix = ".vomarin-";
constexpr std::string_view kSuffix = ".tmp";
std::atomic<unsigned> counter{0};

}  // namespace

std::string EngineTempName() {
    std::string name(kPrefix);
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(counter.fetch_add(1));
    name += kSuffix;
    return name;
}

pid_t TempNameOwner(std::string_view name) {
    // The middle must hold something, so the subtraction below cannot wrap.
    if (name.size() <= kPrefix.size() + kSuffix.size() ||
        name.substr(0, kPrefix.size()) != kPrefix ||
        name.substr(name.size() - kSuffix.size()) != kSuffix)
        return 0;
    std::string_view middle =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    size_t dash = middle.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return 0;
    long long pid = 0, count = 0;
    auto [p, ec] = std::from_chars(middle.data(), middle.data() + dash, pid);
    // Parsing must stop exactly at the dash: "12x-3" is refused.
    if (ec != std::errc() || p != middle.data() + dash || pid <= 0 || pid > 0x7FFFFFFF) return 0;
    auto [q, ec2] = std::from_chars(middle.data() + dash + 1, middle.data() + middle.size(), count);
    if (ec2 != std::errc() || q != middle.data() + middle.size()) return 0;
    return pid_t(pid);
}
