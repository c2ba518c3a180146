// The snapshot reader's reasons put in the player's language: any text (a
// game's name from a snapshot header is part of it) gives a text, English
// gives it back unchanged, and a reason's parts never run past the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/player/snapshot_problem_text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::Check(SnapshotProblemText(UiLanguage::English, text) == text,
                "English keeps the reader's words");
    for (UiLanguage l : {UiLanguage::Japanese, UiLanguage::Chinese}) {
        const std::string said = SnapshotProblemText(l, text);
        fuzz::Check(said.size() <= text.size() + 256,
                    "a reason is the text's parts and a sentence");
    }
    return 0;
}
