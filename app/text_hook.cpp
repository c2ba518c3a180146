#include "app/text_hook.h"

#include "platform/shared/codepage.h"
#include "text/message.h"
#include "text/text_state.h"
#include "vm/machine.h"

std::unique_ptr<TextHookWriter> TextHookWriter::Open(const std::string& path, std::string& error) {
    if (path == "-") return std::unique_ptr<TextHookWriter>(new TextHookWriter(stdout, false));
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write the text hook file " + path;
        return nullptr;
    }
    return std::unique_ptr<TextHookWriter>(new TextHookWriter(f, true));
}

TextHookWriter::~TextHookWriter() {
    if (owned_) std::fclose(file_);
}

void TextHookWriter::Attach(Machine& m, std::function<uint64_t()> elapsedMs) {
    elapsedMs_ = std::move(elapsedMs);
    Text(m).textHook = [this](Machine& mm, uint8_t task, uint8_t slot, std::string_view text) {
        std::string line = TextHookLine(uint32_t(elapsedMs_()), task, slot, ToUtf8(text, mm.platform.codepage));
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    };
}
