#pragma once
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/event_log.h"

// Keeps what a platform piece logs, one formatted line per event:
// "name key=value key=value".
class CapturingLog final : public EventLog {
public:
    void Record(std::string_view ev, std::initializer_list<EventField> fields) override {
        std::string line(ev);
        for (const auto& f : fields) {
            line += " " + std::string(f.key) + "=";
            if (auto n = std::get_if<int64_t>(&f.value))
                line += std::to_string(*n);
            else
                line += std::get<std::string>(f.value);
        }
        lines.push_back(line);
    }
    std::vector<std::string> lines;
};
