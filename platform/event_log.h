#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One field of an event: a number or a text (UTF-8).
struct EventField {
    std::string_view key;
    std::variant<int64_t, std::string> value;
    EventField(std::string_view k, int64_t v) : key(k), value(v) {}
    EventField(std::string_view k, int v) : key(k), value(int64_t(v)) {}
    EventField(std::string_view k, unsigned v) : key(k), value(int64_t(v)) {}
    EventField(std::string_view k, std::string v) : key(k), value(std::move(v)) {}
    EventField(std::string_view k, const char* v) : key(k), value(std::string(v)) {}
};

// The observable events of a run (JSON Lines headless; nothing on the desktop).
class EventLog {
public:
    virtual ~EventLog() = default;
    virtual void Record(std::string_view ev, std::initializer_list<EventField> fields) = 0;
};

class NullEventLog final : public EventLog {
public:
    void Record(std::string_view, std::initializer_list<EventField>) override {}
};
