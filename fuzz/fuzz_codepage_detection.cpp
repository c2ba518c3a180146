// The code page detection's walk over a script block: any bytes, laid out or
// not as the command table says, give texts that lie inside the block and a
// choice of 932 or 936.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "vm/codepage_detection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> block(data, size);
    std::vector<std::string> texts;
    CollectInlineTexts(block, texts);
    CodepageEvidence evidence;
    size_t bytes = 0;
    for (const std::string& t : texts) {
        bytes += t.size();
        WeighText(t, evidence);
    }
    fuzz::Check(bytes <= size, "the texts fit in the block");
    fuzz::Check(evidence.texts == texts.size(), "every text weighed");
    int codepage = ChooseCodepage(evidence);
    fuzz::Check(codepage == 932 || codepage == 936, "a code page the engine knows");
    return 0;
}
