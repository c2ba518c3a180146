// The debug adapter's message reader: any bytes, fed in pieces of any size,
// give whole messages (JSON objects whose text dumps and parses back the same)
// or faults, never a crash, and every byte fed is either consumed or waiting.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/debugger/dap_reader.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the piece size, so framing split anywhere is tried.
    size_t piece = size_t(data[0]) + 1;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    DapReader reader;
    size_t messages = 0;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        reader.Feed(bytes.substr(at, piece));
        for (;;) {
            DapReader::Item item = reader.Next();
            if (item.kind == DapReader::Item::Kind::None) break;
            ++messages;
            fuzz::Check(messages <= bytes.size(), "no more items than bytes");
            if (item.kind == DapReader::Item::Kind::Fault) {
                fuzz::Check(!item.fault.empty(), "a fault says what was wrong");
                continue;
            }
            fuzz::Check(item.message.IsObject(), "a message is an object");
            std::string text = item.message.Dump();
            std::string error;
            std::optional<Json> again = ParseJson(text, error);
            fuzz::Check(again.has_value(), "what the writer writes the parser reads");
            fuzz::Check(again && again->Dump() == text, "the writer's text parses back the same");
        }
    }
    fuzz::Check(reader.Pending() <= bytes.size(), "nothing waits that was not fed");
    return 0;
}
