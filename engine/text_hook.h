#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

struct Machine;

struct ReadRecord;

// One JSON line of the text hook (README, "Text hook"): {"t":ms,"kind":
// "message"|"menu"|"input","task":n,"slot":s,"archive":"scripts.arc",
// "entry":e,"block":b,"offset":o,"text":"..."} and for a menu "items":[...].
std::string TextHookRecordLine(uint64_t t, const Machine& m, const ReadRecord& record);

// --texthook: everything the player reads (each message as it is shown, each
// choice menu with its lines, each text typed into the input box), one JSON
// line each in UTF-8, for translators and readers.
class TextHookWriter {
public:
    // "-" writes to standard output. Null (and `error` set) when the file cannot be made.
    static std::unique_ptr<TextHookWriter> Open(const std::string& path, std::string& error);
    ~TextHookWriter();
    // `elapsedMs` gives the "t" of a line: milliseconds since the run began.
    void Attach(Machine& m, std::function<uint64_t()> elapsedMs);
    // Flushes and closes the file; false (and `error` naming it) when a line
    // could not be written, a full disk included.
    bool Close(std::string& error);

private:
    TextHookWriter(std::FILE* f, bool owned, std::string path)
        : file_(f), owned_(owned), path_(std::move(path)) {}
    std::FILE* file_;
    bool owned_;
    std::string path_;
    bool failed_ = false;
    std::function<uint64_t()> elapsedMs_;
};
