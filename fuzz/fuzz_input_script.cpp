// The headless input-file parser: any text, accepted or refused with a
// "FILE:LINE: what" message, never more events than lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/gamepad.h"
#include "platform/replay/input_script.h"

// Parses the input as script text under a made-up file name, then tests either the error's prefix
// or, on success, the ranges of what was parsed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    InputScript script;
    std::string error;
    bool ok = ParseInputScript(text, "input.txt", script, error);
    if (!ok) {
        // With position 0, rfind can match only at the start, so this is a prefix test.
        fuzz::Check(error.rfind("input.txt:", 0) == 0, "a refusal names the file and line");
        return 0;
    }
    // Starts at 1 because the last line needs no newline: "a\nb" has one newline but two lines.
    size_t lines = 1;
    for (char c : text) lines += c == '\n';
    // Events and box answers share one limit, so a line may yield either, not both.
    fuzz::Check(script.events.size() + script.boxAnswers.size() <= lines,
                "at most one event per line");
    for (const InputEvent& e : script.events) {
        // The lower bound comes first, so a negative line never reaches the unsigned cast.
        fuzz::Check(e.line >= 1 && size_t(e.line) <= lines, "an event's line lies in the file");
        if (e.kind == InputKind::Key)
            fuzz::Check(e.vk >= 1 && e.vk <= 255, "virtual keys are 1-255");
        if (e.kind == InputKind::PadDown || e.kind == InputKind::PadUp)
            fuzz::Check(e.padButton >= 0 && e.padButton < kPadButtonCount, "pad buttons are named");
        if (e.kind == InputKind::Move)
            fuzz::Check(e.x >= -32768 && e.x <= 32767 && e.y >= -32768 && e.y <= 32767,
                        "points fit 16 bits");
    }
    for (int answer : script.boxAnswers)
        fuzz::Check(answer >= 1 && answer <= 7, "box answers are 1-7");
    return 0;
}
