#pragma once
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/diagnostics.h"

// The engine's English lines on standard error ("vomarin: ..."), and with
// --log the same lines plus the start-up facts in a file, flushed line by
// line so that a run that is killed still leaves what it said.
class ConsoleDiagnostics final : public Diagnostics {
public:
    ConsoleDiagnostics() = default;
    ConsoleDiagnostics(const ConsoleDiagnostics&) = delete;
    ConsoleDiagnostics& operator=(const ConsoleDiagnostics&) = delete;
    ~ConsoleDiagnostics() override;

    // --log FILE: false (and `error` set) when the file cannot be created.
    bool OpenLog(const std::string& path, std::string& error);
    // Closes the log; false (and `error` naming it) when a line could not be
    // written to it (a full disk): the run then ends with exit code 1.
    bool CloseLog(std::string& error);
    void SetTracing(bool on) { tracing_ = on; }
    // The code page the engine's lines carry game texts in (file names, box texts).
    void SetCodepage(int codepage) { codepage_ = codepage; }

    // Engine lines: ASCII with game texts in the game's code page.
    void Say(std::string_view line) override;
    void Fact(std::string_view line) override;
    bool Tracing() const override { return tracing_; }
    void Trace(std::string_view line) override;

    // Lines of the process itself, already UTF-8 (paths, the command line).
    void SayUtf8(std::string_view line) override;
    void FactUtf8(std::string_view line);

private:
    std::string ToTerminal(std::string_view line) const;
    void ToLog(std::string_view utf8Line);

    std::FILE* log_ = nullptr;
    std::string logPath_;
    bool logFailed_ = false;
    bool tracing_ = false;
    int codepage_ = 936;
};
