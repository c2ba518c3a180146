#pragma once
#include <cstdio>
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
    void Attach(Machine& m);

private:
    TextHookWriter(std::FILE* f, bool owned) : file_(f), owned_(owned) {}
    std::FILE* file_;
    bool owned_;
    uint32_t startMs_ = 0;  // the clock when the run began: "t" counts from it
};
