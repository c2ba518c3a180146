#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

struct Machine;

// --texthook: every message as it is shown, one JSON line in UTF-8, for
// translators and readers: {"t":ms,"task":n,"slot":s,"text":"..."}.
class TextHookWriter {
public:
    // "-" writes to standard output. Null (and `error` set) when the file cannot be made.
    static std::unique_ptr<TextHookWriter> Open(const std::string& path, std::string& error);
    ~TextHookWriter();
    // `elapsedMs` gives the "t" of a line: milliseconds since the run began.
    void Attach(Machine& m, std::function<uint64_t()> elapsedMs);

private:
    TextHookWriter(std::FILE* f, bool owned) : file_(f), owned_(owned) {}
    std::FILE* file_;
    bool owned_;
    std::function<uint64_t()> elapsedMs_;
};
