#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The player's text speed, a factor over the reveal speed the script set, in
// percent: 100 is exactly as scripted (the default), 0 reveals every message
// at once. The settings panel steps through kTextSpeeds; --text-speed and the
// preference `text-speed` take their names ("0.5", "1", "2", "4", "instant").
inline constexpr std::array<uint32_t, 5> kTextSpeeds = {50, 100, 200, 400, 0};

// The percent of a name; none when it is not one of the steps.
std::optional<uint32_t> ParseTextSpeed(std::string_view name);
// The name of a step ("0.5", "1", ..., "instant").
std::string TextSpeedName(uint32_t percent);
