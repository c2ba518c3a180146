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
    // Flushes and closes the log; false (and `error` naming the file) when a
    // line could not be written, a full disk included. Later events are lost.
    bool Close(std::string& error);

private:
    JsonEventLog(std::FILE* out, bool owned, const VirtualClock* clock, std::string path)
        : out_(out), owned_(owned), clock_(clock), path_(std::move(path)) {}
    std::FILE* out_;
    bool owned_;
    const VirtualClock* clock_;
    std::string path_;
    bool failed_ = false;
};

// One line of the log, without its newline.
std::string FormatEvent(uint64_t t, std::string_view ev, std::initializer_list<EventField> fields);
