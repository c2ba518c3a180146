#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/event_log.h"

class VirtualClock;

// The headless event log: JSON Lines, one object per event,
//   {"t":<virtual ms since the start>,"ev":"...",<fields in the order given>}
// flushed after every line, so a run that is killed still leaves every event it
// reached.
class JsonEventLog final : public EventLog {
public:
    // `path` "-" writes to standard output. Null (and `error` set) when the file
    // cannot be created.
    static std::unique_ptr<JsonEventLog> Open(const std::string& path, const VirtualClock* clock,
                                              std::string& error);
    ~JsonEventLog() override;
    JsonEventLog(const JsonEventLog&) = delete;
    JsonEventLog& operator=(const JsonEventLog&) = delete;

    void Record(std::string_view ev, std::initializer_list<EventField> fields) override;

private:
    JsonEventLog(std::FILE* out, bool owned, const VirtualClock* clock)
        : out_(out), owned_(owned), clock_(clock) {}
    std::FILE* out_;
    bool owned_;
    const VirtualClock* clock_;
};

// One line of the log, without its newline.
std::string FormatEvent(uint64_t t, std::string_view ev, std::initializer_list<EventField> fields);
