/*
 * Turns each record the text system hands out into one JSON line and writes it at once. Attach
 * installs a callback in the machine's text state; the callback formats the record with
 * TextHookRecordLine and writes it to the stream Open chose. A write error does not stop the game:
 * it is kept in failed_ until Close reports it.
 */
#include "engine/text_hook.h"

#include "platform/replay/json_escape.h"
#include "platform/shared/codepage.h"
#include "platform/shared/utf8_file.h"
#include "text/message.h"
#include "text/text_state.h"
#include "vm/machine.h"

std::string TextHookRecordLine(uint64_t t, const Machine& m, const ReadRecord& record) {
    static constexpr const char* kKinds[] = {"message", "menu", "input"};
    auto quoted = [&](std::string_view bytes) {
        return "\"" + JsonEscape(ToUtf8(bytes, m.platform.codepage)) + "\"";
    };
    // A block number outside the slot table borrows slot 0's origin to keep the index in range;
    // the line still prints the record's own number under "block".
    const Machine::BlockOrigin& origin =
        m.blockOrigins[record.block < kBlockSlotCount ? record.block : 0];
    std::string line = "{\"t\":" + std::to_string(t) + ",\"kind\":\"" + kKinds[record.kind] +
                       "\",\"task\":" + std::to_string(record.task) +
                       ",\"slot\":" + std::to_string(record.slot) + ",\"archive\":\"" +
                       JsonEscape(ToUtf8(origin.archive, m.platform.codepage)) +
                       "\",\"entry\":" + std::to_string(origin.entry) +
                       ",\"block\":" + std::to_string(record.block) +
                       ",\"offset\":" + std::to_string(record.offset);
    if (record.kind == ReadRecord::kMenu) {
        std::string joined, items;
        for (std::string_view item : record.items) {
            // `items` tells whether a line came before, since even an empty line adds its two
            // quotes there while `joined` would stay empty: the lines "" and "Yes" give two items
            // and a text that starts with the line break.
            if (!items.empty()) {
                items += ",";
                joined += "\n";
            }
            items += quoted(item);
            joined += item;
        }
        line += ",\"text\":" + quoted(joined) + ",\"items\":[" + items + "]";
    } else {
        line += ",\"text\":" + quoted(record.text);
    }
    return line + "}";
}

std::unique_ptr<TextHookWriter> TextHookWriter::Open(const std::string& path, std::string& error) {
    if (path == "-")
        return std::unique_ptr<TextHookWriter>(
            new TextHookWriter(stdout, false, "standard output"));
    std::FILE* f = OpenFileUtf8(path, "wb");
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
    // A repeated call, such as the destructor's after an explicit Close, gives the same verdict
    // but leaves `error` alone.
    if (file_ == nullptr) return !failed_;
    if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
    if (owned_ && std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    if (failed_) error = "cannot write the text hook file " + path_;
    return !failed_;
}

void TextHookWriter::Attach(Machine& m, std::function<uint64_t()> elapsedMs) {
    elapsedMs_ = std::move(elapsedMs);
    // The callback holds `this`, so the writer must outlive its use by the machine; once closed,
    // it drops the records.
    Text(m).textHook = [this](Machine& mm, const ReadRecord& record) {
        std::string line = TextHookRecordLine(elapsedMs_(), mm, record);
        if (file_ == nullptr) return;
        line += '\n';
        if (std::fputs(line.c_str(), file_) == EOF || std::fflush(file_) != 0) failed_ = true;
    };
}
