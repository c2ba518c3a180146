#include "app/console_diagnostics.h"

#include <algorithm>

#include "platform/shared/codepage.h"
#include "platform/shared/utf8_file.h"

ConsoleDiagnostics::~ConsoleDiagnostics() {
    if (log_) std::fclose(log_);
}

bool ConsoleDiagnostics::OpenLog(const std::string& path, std::string& error) {
    std::FILE* f = OpenFileUtf8(path, "wb");
    if (!f) {
        error = "cannot create the log file " + path;
        return false;
    }
    if (log_) std::fclose(log_);
    log_ = f;
    logPath_ = path;
    logFailed_ = false;
    return true;
}

// The flush comes first because the stream's error state can't be asked for after fclose. The
// close is attempted even when the flush failed. Without a log and without an earlier failure this
// returns true.
bool ConsoleDiagnostics::CloseLog(std::string& error) {
    if (log_ && (std::fflush(log_) != 0 || std::ferror(log_))) logFailed_ = true;
    if (log_ && std::fclose(log_) != 0) logFailed_ = true;
    log_ = nullptr;
    if (logFailed_) error = "cannot write the log file " + logPath_;
    return !logFailed_;
}

namespace {

// Length of a well-formed UTF-8 sequence of two or more bytes at `at`; 0 when
// the bytes there are not one.
size_t Utf8SequenceAt(std::string_view s, size_t at) {
    // C0, C1 and F5 to FF never start valid UTF-8, and 80 to BF only continue it. So C3 A9 gives
    // 2, while D6 D0 gives 0 because D0 is no continuation byte.
    auto b = static_cast<unsigned char>(s[at]);
    size_t n = (b >= 0xC2 && b <= 0xDF)   ? 2
               : (b >= 0xE0 && b <= 0xEF) ? 3
               : (b >= 0xF0 && b <= 0xF4) ? 4
                                          : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[at + i]) & 0xC0) != 0x80) return 0;
    return n;
}

}  // namespace

// A line can hold both the system's UTF-8 (paths) and the game's code page
// (names and texts from the scripts). Each run of high bytes is one or the
// other: it is UTF-8 only when all of it is well-formed UTF-8 with at least one
// character of three bytes or more (CJK in UTF-8). GBK and Shift-JIS pairs
// often look like two-byte UTF-8 characters one at a time ("要" is D2 AA), so
// a run judged character by character came out garbled.
std::string ConsoleDiagnostics::ToTerminal(std::string_view line) const {
    std::string out;
    for (size_t i = 0; i < line.size();) {
        auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x80) {
            out += char(b);
            ++i;
            continue;
        }
        size_t highEnd = i;
        while (highEnd < line.size() && static_cast<unsigned char>(line[highEnd]) >= 0x80)
            ++highEnd;
        bool utf8 = true, wide = false;
        for (size_t at = i; at < highEnd && utf8;) {
            size_t n = Utf8SequenceAt(line, at);
            utf8 = n != 0 && at + n <= highEnd;
            wide = wide || n >= 3;
            at += n;
        }
        if (utf8 && wide) {
            out.append(line.substr(i, highEnd - i));
            i = highEnd;
            continue;
        }
        // The game's pairs: a lead byte takes the byte after it, which may be ASCII.
        size_t end = i;
        while (end < line.size() && static_cast<unsigned char>(line[end]) >= 0x80)
            end += end + 1 < line.size() ? 2 : 1;
        end = std::min(end, line.size());
        out += ToUtf8(line.substr(i, end - i), codepage_);
        i = end;
    }
    return out;
}

void ConsoleDiagnostics::ToLog(std::string_view utf8Line) {
    if (!log_) return;
    std::string out = "vomarin: " + std::string(utf8Line) + "\n";
    if (std::fwrite(out.data(), 1, out.size(), log_) != out.size() || std::fflush(log_) != 0)
        logFailed_ = true;
}

// The log gets the line without the prefix, because ToLog adds its own.
void ConsoleDiagnostics::SayUtf8(std::string_view line) {
    std::string out = "vomarin: " + std::string(line) + "\n";
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
    ToLog(line);
}

void ConsoleDiagnostics::FactUtf8(std::string_view line) {
    ToLog(line);
}

void ConsoleDiagnostics::Say(std::string_view line) {
    SayUtf8(ToTerminal(line));
}

void ConsoleDiagnostics::Fact(std::string_view line) {
    FactUtf8(ToTerminal(line));
}

void ConsoleDiagnostics::Trace(std::string_view line) {
    // The conversion is done only when tracing is on.
    if (tracing_) SayUtf8(ToTerminal(line));
}
