#include "app/player/text_speed.h"

namespace {

struct Named {
    uint32_t percent;
    std::string_view name;
};
constexpr std::array<Named, 5> kNames = {
    {{50, "0.5"}, {100, "1"}, {200, "2"}, {400, "4"}, {0, "instant"}}};

}  // namespace

std::optional<uint32_t> ParseTextSpeed(std::string_view name) {
    for (const Named& n : kNames)
        if (n.name == name) return n.percent;
    return std::nullopt;
}

std::string TextSpeedName(uint32_t percent) {
    for (const Named& n : kNames)
        if (n.percent == percent) return std::string(n.name);
    // Not a step (none is set so): the factor it stands for.
    return std::to_string(percent / 100) + "." + std::to_string(percent % 100 / 10);
}
