/*
 * Writes events as JSON lines to a file or to standard output. Record formats a line through
 * FormatEvent, stamps it with the virtual clock and flushes it. A write failure is only remembered
 * in a flag, which Close reports.
 */
#include "platform/replay/json_event_log.h"

#include "platform/replay/json_escape.h"
#include "platform/replay/virtual_clock.h"
#include "platform/shared/utf8_file.h"

std::string FormatEvent(uint64_t t, std::string_view ev, std::initializer_list<EventField> fields) {
    std::string line = "{\"t\":" + std::to_string(t) + ",\"ev\":\"" + JsonEscape(ev) + "\"";
    for (const EventField& f : fields) {
        // Fields are appended unchecked, so a repeated key appears twice. With t = 5, ev "x" and a
        // field n = 3 the line is {"t":5,"ev":"x","n":3}.
        line += ",\"" + JsonEscape(f.key) + "\":";
        if (const auto* n = std::get_if<int64_t>(&f.value))
            line += std::to_string(*n);
        else
            line += "\"" + JsonEscape(std::get<std::string>(f.value)) + "\"";
    }
    line += "}";
    return line;
}

std::unique_ptr<JsonEventLog> JsonEventLog::Open(const std::string& path, const VirtualClock* clock,
                                                 std::string& error) {
    // Standard output is marked as not owned, so Close flushes it but leaves it open for the rest
    // of the process.
    if (path == "-")
        return std::unique_ptr<JsonEventLog>(
            new JsonEventLog(stdout, false, clock, "standard output"));
    std::FILE* f = OpenFileUtf8(path, "wb");
    if (!f) {
        error = "cannot create the event log " + path;
        return nullptr;
    }
    return std::unique_ptr<JsonEventLog>(new JsonEventLog(f, true, clock, path));
}

JsonEventLog::~JsonEventLog() {
    // A failure found here goes unreported; call Close first to learn of it.
    std::string ignored;
    Close(ignored);
}

bool JsonEventLog::Close(std::string& error) {
    if (out_ != nullptr) {
        if (std::fflush(out_) != 0 || std::ferror(out_)) failed_ = true;
        if (owned_ && std::fclose(out_) != 0) failed_ = true;
        // Makes a second Close skip the file and return the same result again.
        out_ = nullptr;
    }
    if (failed_) error = "cannot write the event log " + path_;
    return !failed_;
}

void JsonEventLog::Record(std::string_view ev, std::initializer_list<EventField> fields) {
    std::string line = FormatEvent(clock_ ? clock_->Elapsed() : 0, ev, fields);
    line.push_back('\n');
    if (out_ == nullptr) return;
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size() || std::fflush(out_) != 0)
        failed_ = true;
}
