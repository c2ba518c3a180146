#pragma once
#include <string_view>

// The engine's words for the player's terminal and for authors, in English:
// every box the engine shows is also one line here that names the facts (the
// file, the task, the command and its position), start-up facts go to the log
// only, and the command trace goes out while --trace is on. The default says
// nothing, for tests and tools that run the engine without a terminal.
class Diagnostics {
public:
    virtual ~Diagnostics() = default;
    // One line about a failure or a box, without the program name or newline.
    virtual void Say(std::string_view /*line*/) {}
    // The same for a line already in UTF-8 (a sentence in the player's language).
    virtual void SayUtf8(std::string_view line) { Say(line); }
    // A start-up fact (game folder, .ini, code page, fonts, devices): the log only.
    virtual void Fact(std::string_view /*line*/) {}
    // Whether Trace lines are wanted; the interpreter builds none otherwise.
    virtual bool Tracing() const { return false; }
    virtual void Trace(std::string_view /*line*/) {}

    // The one instance that says nothing.
    static Diagnostics& Silent() {
        static Diagnostics silent;
        return silent;
    }
};
