/*
 * Cuts a byte stream into debug adapter messages. Feed appends to one buffer and Next takes at
 * most one message or fault from its front, so a caller repeats Next until it gives Kind::None.
 * While headers or body are incomplete, Next leaves them in the buffer and parses them again on
 * the next call. Consume moves the read position and may clear the buffer, so a view into the
 * buffer has to be taken again after it.
 */
#include "app/debugger/dap_reader.h"

#include <algorithm>
#include <charconv>

namespace {

// Changes ASCII letters only, so matching a header name does not depend on the locale.
std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

DapReader::Item Fault(std::string what) {
    DapReader::Item item;
    item.kind = DapReader::Item::Kind::Fault;
    item.fault = std::move(what);
    return item;
}

}  // namespace

void DapReader::Feed(std::string_view bytes) {
    // Consumed bytes are dropped only now and then, so many small messages in
    // one read cost no more than one pass over them.
    if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        // At least half the buffer has been read by now, so the erase moves no more bytes than it
        // drops: with 600 of 1000 read, 400 move.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

void DapReader::Consume(size_t n) {
    start_ = std::min(buffer_.size(), start_ + n);
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
}

DapReader::Item DapReader::Next() {
    std::string_view rest = std::string_view(buffer_).substr(start_);
    if (skipping_ > 0) {
        size_t n = std::min(skipping_, rest.size());
        Consume(n);
        skipping_ -= n;
        if (skipping_ > 0) return {};
        rest = std::string_view(buffer_).substr(start_);
    }
    // Blank lines before a message's headers are skipped.
    size_t blank = 0;
    while (blank < rest.size() && (rest[blank] == '\n' || rest[blank] == '\r')) ++blank;
    Consume(blank);
    rest = std::string_view(buffer_).substr(start_);
    // The headers end at the first empty line (CR LF, or a bare LF).
    size_t end = std::string::npos, bodyStart = 0;
    // For "Content-Length: 2", CR LF, CR LF, "{}" the blank line starts at 19, so `end` is 19 and
    // `bodyStart` is 21.
    for (size_t lineStart = 0; lineStart < rest.size() && lineStart <= kLongestHeaders;) {
        size_t lf = rest.find('\n', lineStart);
        if (lf == std::string::npos) break;
        std::string_view line = rest.substr(lineStart, lf - lineStart);
        if (line.empty() || line == "\r") {
            end = lineStart;
            bodyStart = lf + 1;
            break;
        }
        lineStart = lf + 1;
    }
    if (end == std::string::npos || end > kLongestHeaders) {
        if (rest.size() > kLongestHeaders) {
            Consume(rest.size());
            return Fault("headers without their blank line");
        }
        return {};
    }
    std::string_view headers = rest.substr(0, end);
    long long length = -1;
    bool badLength = false;
    while (!headers.empty()) {
        size_t lf = headers.find('\n');
        std::string_view line = headers.substr(0, lf);
        headers = lf == std::string_view::npos ? std::string_view{} : headers.substr(lf + 1);
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (Lower(Trim(line.substr(0, colon))) != "content-length") continue;
        std::string_view value = Trim(line.substr(colon + 1));
        long long n = -1;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The number must fill the whole value: "12x", "-1" and one too large for long long are
        // refused. The flag stays set even if a later Content-Length is good; among good ones the
        // last counts.
        if (ec != std::errc() || p != value.data() + value.size() || n < 0) badLength = true;
        length = n;
    }
    if (badLength || length < 0) {
        // Without a length the end of the body is unknown, so only the headers are dropped and
        // reading goes on right behind them.
        Consume(bodyStart);
        return Fault(badLength ? "Content-Length is not a number"
                               : "a message without Content-Length");
    }
    if (size_t(length) > kLargestBody) {
        Consume(bodyStart);
        size_t n = std::min(size_t(length), buffer_.size() - start_);
        Consume(n);  // what of the body has already arrived; the rest as it comes
        // If 500 bytes of a 2000000-byte body are here, 1999500 remain, and later calls to Next
        // drop them before looking for headers.
        skipping_ = size_t(length) - n;
        return Fault("a message of " + std::to_string(length) + " bytes is too large");
    }
    if (rest.size() - bodyStart < size_t(length)) return {};
    std::string body(rest.substr(bodyStart, size_t(length)));
    // Copied out first, then consumed before parsing: a body that is not JSON is already gone, and
    // the next call starts at the following message.
    Consume(bodyStart + size_t(length));
    std::string error;
    std::optional<Json> json = ParseJson(body, error);
    if (!json) return Fault("not JSON: " + error);
    if (!json->IsObject()) return Fault("a message must be a JSON object");
    Item item;
    item.kind = Item::Kind::Message;
    item.message = std::move(*json);
    return item;
}
