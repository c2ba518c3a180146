/*
 * Turns each call of the machine's text hook into one line in a file or on standard output. The
 * callback set by Attach holds a pointer to this writer, so the writer must outlive the calls. A
 * failed write is only remembered in failed_, and Close reports it.
 */
#include "app/text_hook.h"

#include "platform/shared/codepage.h"
#include "text/message.h"
#include "text/text_state.h"
#include "vm/machine.h"

std::unique_ptr<TextHookWriter> TextHookWriter::Open(const std::string& path, std::string& error) {
    if (path == "-")
        return std::unique_ptr<TextHookWriter>(
            new TextHookWriter(stdout, false, "standard output"));
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) {
        error = "cannot write the text hook file " + path;
        return nullptr;
    }
    return std::unique_ptr<TextHookWriter>(new TextHookWriter(f, true, path));
}

TextHookWriter::~TextHookWriter() {
    std::string ignored;
    Close(ignored);
}

bool TextHookWriter::Close(std::string& error) {
    // A second call, such as the destructor's after an explicit Close, touches no file and repeats
    // the first result, without setting the error.
    if (file_ == nullptr) return !failed_;
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
    if (owned_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) error = "cannot write the text hook file " + path_;
    return !failed_;
}

void TextHookWriter::Attach(Machine& m, std::function<uint64_t()> elapsedMs) {
    elapsedMs_ = std::move(elapsedMs);
    Text(m).textHook = [this](Machine& mm, uint8_t task, uint8_t slot, std::string_view text) {
        std::string line =
            TextHookLine(uint32_t(elapsedMs_()), task, slot, ToUtf8(text, mm.platform.codepage));
        if (file_ == nullptr) return;
        line += '\n';
        if (std::fputs(line.c_str(), file_) == EOF || std::fflush(file_) != 0) failed_ = true;
    };
}
